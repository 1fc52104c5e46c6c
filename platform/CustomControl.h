// TCustomControl: a windowed control that paints itself through Paint() and
// sees its window messages through WndProc, and the mouse tracking it asks
// for. Each backend translates its own mouse events into the system's
// numbered messages in one place (its HandleEvent); a leave notification
// is one-shot, as the system sends it, where the toolkits send every leave.
#pragma once

#include "platform/Controls.h"

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner); // backend

    // The default window procedure: painting is the only message with work
    // of its own (the backend's processing of the event follows).
    virtual void WndProc(TMessage& message);
    virtual void Paint() {}
    // Draws on the control's surface during Paint.
    TCanvas* Canvas() { return &canvas_; }
    // A press is the left button going down and up at the control's
    // centre, as the window procedure sees a click.
    void Press() override;
    void Invalidate() override;                          // backend
    bool HandleEvent(platform::NativeEvent& event) override; // backend

protected:
    virtual void SetAutoSize(bool value) { autoSize_ = value; }
    TElementKind ElementKind() const override { return TElementKind::Canvas; }
    void ElementCreated() override { Invalidate(); }
    // Painted once its stored picture is read, and at each new size.
    void Loaded() override
    {
        TWinControl::Loaded();
        Invalidate();
    }
    void BoundsChanged(const TRect& /*old*/) override { Invalidate(); }
    // Hands a message to WndProc through the application's exception handling.
    void Deliver(UINT msg, WPARAM wParam, LPARAM lParam);
    bool autoSize_ = false;

private:
    TCanvas canvas_;
};
