// A plain 800×600 Qt window that does nothing: the baseline of
// cpu_under_xvfb.sh and startup_memory.sh. Like kvarlet, it reports its
// first paint when KVARLET_REPORT_FIRST_PAINT is set.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (reported_ || !qEnvironmentVariableIsSet("KVARLET_REPORT_FIRST_PAINT"))
            return;
        reported_ = true;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "first paint %dx%d %lld.%06ld\n", width(), height(), static_cast<long long>(now.tv_sec),
                     now.tv_nsec / 1000);
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle("idle_window");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
