// TCustomControl: a windowed control that paints itself through Paint() and
// sees its window messages through WndProc, and the mouse tracking it asks
// for. Qt's mouse events are translated into the system's numbered
// messages here, in one place; a leave notification is one-shot, as the
// system sends it, where Qt would send every leave.
#pragma once

#include "platform/Controls.h"

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);

    virtual void WndProc(TMessage& message);
    virtual void Paint() {}
    TCanvas* Canvas() { return &canvas_; }
    // A press is the left button going down and up at the control's
    // centre, as the window procedure sees a click.
    void Press() override;

    bool WidgetEvent(QEvent* event, const std::function<bool()>& base) override;

protected:
    virtual void SetAutoSize(bool value) { autoSize_ = value; }
    bool autoSize_ = false;

private:
    void Deliver(UINT msg, WPARAM wParam, LPARAM lParam);
    TCanvas canvas_;
};
