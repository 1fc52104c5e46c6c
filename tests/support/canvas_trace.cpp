// Runs one whole run on the offscreen platform (built for Windows: on the
// Win32 backend) and prints the state of the strip, the graphs, the boat and
// the labels after every tick, in the layer's trace format: the browser
// edition's and the Windows program's runs are compared with it line by line.
//
//   kv_canvas_trace V0 A SPEED
#include "main/Back.h"
#include "main/Main.h"
#include "platform/Trace.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <QApplication>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<String> names = {"imgPaint", "imgV", "imgS", "imgLod", "lblVakt", "lblV", "lblA", "btnPauza"};

void ProcessEvents()
{
#if defined(_WIN32)
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
#else
    QApplication::processEvents();
#endif
}

void Print(const std::string& what)
{
    ProcessEvents();
    std::printf("%s %s\n", what.c_str(), platform::TraceOf(Application, names).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kv_canvas_trace V0 A SPEED\n");
        return 2;
    }
#if defined(_WIN32)
    // The layer's application object is made by the program's entry, which
    // this tool replaces.
    static TApplication application;
#else
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    Application->Initialize();
    Application->CreateForm(frmBack);
    Application->CreateForm(frmMain);
    frmBack->Show();
    Print("start");
    frmMain->trbV->SetPosition(std::atoi(argv[1]));
    frmMain->trbA->SetPosition(std::atoi(argv[2]));
    frmMain->trbRychlost->SetPosition(std::atoi(argv[3]));
    Print("set");
    frmMain->btnStartClick(frmMain->btnStart);
    // Stepped here, one tick at a time, instead of by the clock.
    frmMain->tmrMain->SetEnabled(false);
    Print("started");
    int tick = 0;
    for (; tick < 100000 && !frmMain->btnStart->Enabled(); ++tick) {
        frmMain->tmrMainTimer(frmMain->tmrMain);
        Print("tick " + std::to_string(tick));
    }
    frmMain->btnResetClick(frmMain->btnReset);
    Print("reset");
    delete frmMain;
    frmMain = nullptr;
    delete frmBack;
    frmBack = nullptr;
    Application->Finalize();
    return tick < 100000 ? 0 : 1;
}
