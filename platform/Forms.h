// Forms: windows built from their form description. Closing follows the
// component library: OnClose decides, and only the main form's closing ends
// the application. A main form that is a surround (borderless and
// maximised, a backdrop) is the program's one window and hosts the other
// forms inside it, each centred as its Position asks. Declared once; each
// backend makes the window (a top-level QWidget, a box in the page) and
// places and activates it (platform/<backend>/Forms.cpp; where every form
// is a part of one window, alike: platform/OneWindow.h).
#pragma once

#include "platform/Controls.h"
#include "platform/FormLoader.h"

#include <memory>

class TForm;

// What a form asks of the application that owns it. The application object
// implements it and registers itself, so forms need not know it.
class FormHost {
public:
    virtual ~FormHost() = default;
    virtual const String& Title() const = 0;
    virtual TForm* MainForm() const = 0;
    virtual void FormDestroyed(TForm* form) = 0;
    // Ends the message loop.
    virtual void Terminate() = 0;
};
void SetFormHost(FormHost* host);
// The application registered, or null.
FormHost* TheFormHost();

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // Makes the form visible, in front, and active (backend).
    void Show();
    void Hide() { SetVisible(false); }
    // Asks OnClose; a form that is not the application's main form is then
    // hidden (or minimised, as OnClose asks), the main form ends the application.
    void Close();
    void BringToFront();  // backend
    // Activates the form and focuses its control; an invisible or disabled
    // form cannot take the focus (backend).
    void SetFocus() override;
    bool Active() const;  // backend

    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    void SetClientWidth(int v) { SetWidth(v); }
    void SetClientHeight(int v) { SetHeight(v); }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    // A borderless maximised main form surrounds the program's other forms
    // (a backdrop): it is the program's one window, full screen, and the
    // other forms are shown inside it, each centred as its Position asks.
    bool IsSurround() const { return borderStyle_ == bsNone && windowState_ == wsMaximized; }
    TPosition Position = poDesigned;
    // Both backends paint every window through a back buffer already; the
    // flag is kept for the program's sake and changes nothing.
    bool DoubleBuffered = false;

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

    // Runs OnCreate once the constructor has finished.
    virtual void AfterConstruction();

    bool HandleEvent(platform::NativeEvent& event) override; // backend
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

    // What the backend keeps of a form besides its window.
    struct NativeForm;
    NativeForm& NativeFormPart() const { return *form_; }

protected:
    // The inherited construction: reads the form description.
    void ReadForm(const String& resourceName, const FormBindings& bindings);
    void VisibleChanged() override;                // backend
    void BoundsChanged(const TRect& old) override; // backend
    // The caption is never shown: the window's title is the application's.
    void TextChanged() override {}
    void ColorChanged() override;                  // backend

private:
    // ---- backend -----------------------------------------------------------
    // Makes the form's window and its part of the form.
    static NativeForm* MakeNativeForm(TForm& form);
    struct NativeFormDeleter {
        void operator()(NativeForm* native) const;
    };
    // Shows the border style; the window state and the form's place.
    void ShowBorderStyle();
    void ShowWindowState();
    // The window system's own minimising (caMinimize).
    void Minimize();

    TFormBorderStyle borderStyle_ = bsSizeable;
    TWindowState windowState_ = wsNormal;
    std::unique_ptr<NativeForm, NativeFormDeleter> form_;
};
