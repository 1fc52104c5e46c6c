// The application object on Windows: the common controls and the embedded
// faces at start-up, and the system's message loop. The quit message is the
// system's own (PostQuitMessage), so the program's call of it ends the loop.
#include "platform/OneWindow.h"

#include "platform/Accessibility.h"
#include "platform/MMSystem.h"
#include "platform/win32/Accessibility.h"
#include "platform/win32/Controls.h"
#include "platform/win32/Font.h"

#include <commctrl.h>

void TApplication::Initialize()
{
    if (native_->initialized)
        return;
    native_->initialized = true;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterControlClass();
    LoadEmbeddedFonts();
    platform::InstallAccessibility();
}

void TApplication::SetTitle(const String& title)
{
    title_ = title;
    // The task bar shows the one top-level window's text.
    if (mainForm_ && WindowOf(mainForm_))
        SetWindowTextW(WindowOf(mainForm_), Wide(title_).c_str());
}

void TApplication::FormCreated(TForm* form)
{
    form->AfterConstruction();
    DescribeForScreenReaders(form);
    if (form == mainForm_)
        SetWindowTextW(WindowOf(form), Wide(title_).c_str());
}

void TApplication::Run()
{
    if (mainForm_ && !native_->terminated)
        mainForm_->Show();
    FlushCanvasChanges();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // The dialog manager moves the focus with Tab and presses buttons
        // with Space, in the top-level window the message is for.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && IsDialogMessageW(root, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TApplication::Terminate()
{
    if (native_->terminated)
        return;
    native_->terminated = true;
    // The commentary stops with the program.
    PlaySoundA(nullptr, nullptr, 0);
    PostQuitMessage(0);
}

void TApplication::ShowException(const Exception* e)
{
    MessageBoxW(mainForm_ ? WindowOf(mainForm_) : nullptr, Wide(e ? e->Message : String()).c_str(), Wide(title_).c_str(),
                MB_OK | MB_ICONSTOP);
}
