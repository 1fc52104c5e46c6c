// The slider: horizontal, with tick marks below, only as the program uses
// it. Its range and position are kept and clamped here, the same on every
// backend; the backend shows them on its own slider (a QSlider, a range
// input) and reports the user's moves. OnChange fires on every change of
// Position, also one the program makes, as the component library's slider does.
#pragma once

#include "platform/Controls.h"

// A horizontal slider with tick marks below, one every Frequency positions.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner); // backend: makes the slider

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int Frequency() const { return frequency_; }
    int PageSize() const { return pageSize_; }
    int LineSize() const { return lineSize_; }
    // A new minimum raises the maximum to it, a new maximum lowers the
    // minimum; the position is kept inside.
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    void SetFrequency(int v);
    void SetPageSize(int v);
    void SetLineSize(int v);

    TNotifyEvent OnChange;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    bool HandleEvent(platform::NativeEvent& event) override; // backend

protected:
    TElementKind ElementKind() const override { return TElementKind::Range; }
    void ElementCreated() override { ShowRange(); }

private:
    // Shows the range, position, steps and ticks on the backend's slider;
    // it reports no change back (backend).
    void ShowRange();
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, pageSize_ = 2, lineSize_ = 1;
};
