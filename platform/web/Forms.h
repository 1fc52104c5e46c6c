// Forms in the browser. The page is the surround (the borderless
// maximised form, a backdrop); every other form is a box of its client
// size inside it, centred and scaled down to fit a smaller viewport.
// Included by platform/Forms.h, after what every backend shares.
#pragma once

#include "platform/Controls.h"
#include "platform/FormLoader.h"

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    void Show();
    void Hide();
    // The main form starts from caFree and the others from caHide; OnClose may change that. Even
    // caFree deletes nothing: it ends the program for the main form and hides another.
    void Close();
    void BringToFront();
    bool OnScreen() const { return visible_; }
    void ShowAgain() {}
    void SetFocus() override;
    bool Active() const;

    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    void SetClientWidth(int v) { SetWidth(v); }
    void SetClientHeight(int v) { SetHeight(v); }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state) { windowState_ = state; }
    // Both settings must hold. The setters only store them, so a change reaches the page with the
    // next BoundsChanged or BringToFront.
    bool IsSurround() const { return borderStyle_ == bsNone && windowState_ == wsMaximized; }
    TPosition Position = poDesigned;
    bool DoubleBuffered = false;

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

    // Fires OnCreate, which the constructor does not do, so it must run after the handler has been
    // set.
    virtual void AfterConstruction();
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

protected:
    void ReadForm(const String& resourceName, const FormBindings& bindings);
    void VisibleChanged() override;
    void ColorChanged() override;
    void BoundsChanged(const TRect& /*old*/) override;

private:
    void FocusFirstControl();
    TFormBorderStyle borderStyle_ = bsSizeable;
    TWindowState windowState_ = wsNormal;
    // Set while this form's OnActivate runs, so a handler that shows the same form again does not
    // fire the event again.
    bool activating_ = false;
};
