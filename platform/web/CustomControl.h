// TCustomControl in the browser: a canvas element that paints itself
// through Paint() and sees the pointer as the system's numbered window
// messages, translated here in one place; a leave notification is
// one-shot, as the system sends it.
#pragma once

#include "platform/Controls.h"

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);

    virtual void WndProc(TMessage& message);
    virtual void Paint() {}
    TCanvas* Canvas() { return &canvas_; }
    void Press() override;
    void Invalidate() override;
    void PageEvent(int kind, int x, int y) override;

protected:
    virtual void SetAutoSize(bool value) { autoSize_ = value; }
    TElementKind ElementKind() const override { return TElementKind::Canvas; }
    void ElementCreated() override { Invalidate(); }
    // Painted once its stored picture is read, as the desktop paints a
    // control when it is first shown.
    void Loaded() override
    {
        TWinControl::Loaded();
        Invalidate();
    }
    void BoundsChanged(const TRect& /*old*/) override { Invalidate(); }
    bool autoSize_ = false;

private:
    void Deliver(UINT msg, WPARAM wParam, LPARAM lParam);
    PixelBuffer surface_;
    TCanvas canvas_;
};
