// The slider's range and position, the same on every backend.
#include "platform/ComCtrls.h"

#include <algorithm>

void TTrackBar::SetMin(int v)
{
    min_ = v;
    max_ = std::max(max_, min_);
    SetPosition(position_);
    // SetPosition returns early when the position still fits, so the new range has to be shown
    // here as well.
    ShowRange();
}

void TTrackBar::SetMax(int v)
{
    max_ = v;
    min_ = std::min(min_, max_);
    SetPosition(position_);
    ShowRange();
}

void TTrackBar::SetPosition(int v)
{
    v = std::clamp(v, min_, max_);
    if (v == position_)
        return;
    // Stored before OnChange fires, so a handler reading Position gets the new value and setting
    // that value again does nothing.
    position_ = v;
    ShowRange();
    DoNotify(OnChange, this);
    AccessibleValueChanged();
}

void TTrackBar::SetFrequency(int v)
{
    frequency_ = v;
    ShowRange();
}

void TTrackBar::SetPageSize(int v)
{
    pageSize_ = v;
    ShowRange();
}

void TTrackBar::SetLineSize(int v)
{
    lineSize_ = v;
    ShowRange();
}
