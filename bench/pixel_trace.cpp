// Prints a hash of the main window as the screen shows it, every N steps of
// whole runs at each animation speed, so two builds can be compared for
// identical pixels: run both and diff the output.
#include "main/Back.h"
#include "main/Main.h"
#include "platform/qt/Controls.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray Hash()
{
    // The main window's part of the window it shows in (its own, or the one
    // it is hosted in).
    QWidget* w = WidgetOf(frmMain);
    QWidget* window = w->window();
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    const QImage image = window->screen()
                             ->grabWindow(window->winId(), at.x(), at.y(), w->width(), w->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5).toHex();
}

} // namespace

int main()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application->Initialize();
    Application->CreateForm(frmBack);
    Application->CreateForm(frmMain);
    frmBack->Show();
    // Traced as the user sees it: in the active window (the offscreen
    // platform activates a window only when asked).
    WidgetOf(frmMain)->window()->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != WidgetOf(frmMain)->window(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    QApplication::processEvents();
    std::printf("start %s\n", Hash().constData());
    struct Run { int v0, a, speed, every; };
    const Run runs[] = {{20, 0, 0, 500}, {20, -10, 0, 500}, {-3, 2, 0, 500},
                        {20, -10, 1, 50}, {-20, 20, 1, 50}, {7, -3, 1, 50}, {0, 0, 1, 50},
                        {20, -10, 2, 1}, {-15, 7, 2, 1}, {0, 10, 2, 1}, {20, 20, 2, 1}};
    for (const Run& r : runs) {
        frmMain->trbV->SetPosition(r.v0);
        frmMain->trbA->SetPosition(r.a);
        frmMain->trbRychlost->SetPosition(r.speed);
        frmMain->btnStartClick(frmMain->btnStart);
        frmMain->tmrMain->SetEnabled(false);
        int step = 0;
        for (; step < 40000; ++step) {
            frmMain->tmrMainTimer(frmMain->tmrMain);
            QApplication::processEvents();
            const bool ended = frmMain->btnStart->Enabled();
            if (step % r.every == 0 || ended)
                std::printf("%d %d %d step %d %s\n", r.v0, r.a, r.speed, step, Hash().constData());
            if (ended)
                break;
        }
        if (step == 40000) {
            frmMain->btnResetClick(frmMain->btnReset);
            QApplication::processEvents();
            std::printf("reset %s\n", Hash().constData());
        }
    }
    delete frmMain;
    frmMain = nullptr;
    delete frmBack;
    frmBack = nullptr;
    Application->Finalize();
    return 0;
}
