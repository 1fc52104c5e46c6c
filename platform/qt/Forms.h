// Forms: windows built from their form description, over a plain QWidget.
// Closing follows the component library: OnClose decides, and only the main
// form's closing ends the application. A main form that is a surround is
// the program's one window and hosts the other forms inside it; placement
// (full screen on the program's monitor, centred inside the surround) is
// done here, not left to Qt.
// Included by platform/Forms.h, after what every backend shares.
#pragma once

#include "platform/Controls.h"
#include "platform/FormLoader.h"

class QShortcut;
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // Makes the form visible, in front, and active.
    void Show();
    void Hide();
    // Asks OnClose; a form that is not the application's main form is then
    // hidden, the main form ends the application.
    void Close();
    void BringToFront();
    // Whether the window system shows the form's window (see x11::WindowViewable).
    bool OnScreen() const;
    // Asks the window system again to show a visible form that is not on
    // the screen: a window manager that is still starting can lose the
    // first request.
    void ShowAgain();
    // Activates the form and focuses its control; an invisible or disabled
    // form cannot take the focus.
    void SetFocus() override;
    bool Active() const;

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
    // Qt paints every window through a back buffer already; the flag is
    // kept for the program's sake and changes nothing.
    bool DoubleBuffered = false;

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

    // Runs OnCreate once the constructor has finished.
    virtual void AfterConstruction();

    bool WidgetEvent(QEvent* event, const std::function<bool()>& base) override;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

protected:
    // The inherited construction: reads the form description.
    void ReadForm(const String& resourceName, const FormBindings& bindings);
    void VisibleChanged() override;
    void BoundsChanged(const TRect& old) override;
    void TextChanged() override;
    void ColorChanged() override;

private:
    void FocusFirstControl();
    void PlaceOnScreen();
    void PlaceHostedForms();
    // The visible form hosted in this one that is in front, else this one.
    TForm* FrontForm();
    void UseServerBackground();
    bool serverBackground_ = false;
    bool painted_ = false;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TWindowState windowState_ = wsNormal;
    bool shownOnce_ = false;
    QShortcut* closeKey_ = nullptr; // owned by the widget
};
