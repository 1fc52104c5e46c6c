// The slider, over QSlider: horizontal, with tick marks below, only as the
// program uses it. OnChange fires on every change of Position, also one the
// program makes, as the component library's slider does.
#pragma once

#include "platform/Controls.h"

class QSlider;

// A horizontal slider with tick marks below, one every Frequency positions.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);

    int Min() const;
    int Max() const;
    int Position() const;
    int Frequency() const;
    int PageSize() const;
    int LineSize() const;
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    void SetFrequency(int v);
    void SetPageSize(int v);
    void SetLineSize(int v);

    TNotifyEvent OnChange;
    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

private:
    QSlider* slider() const;
};
