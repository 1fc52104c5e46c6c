// A plain 800×600 Qt window that does nothing: the baseline for the CPU
// figures of cpu_under_xvfb.sh.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("idle_window");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
