#include "platform/ComCtrls.h"

#include <algorithm>

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 45); }

void TTrackBar::ApplyRange()
{
    if (native_->element)
        web::SetRange(native_->element, min_, max_, position_, std::max(1, lineSize_), pageSize_, frequency_);
}

void TTrackBar::SetMin(int v)
{
    min_ = v;
    max_ = std::max(max_, min_);
    SetPosition(position_);
    ApplyRange();
}

void TTrackBar::SetMax(int v)
{
    max_ = v;
    min_ = std::min(min_, max_);
    SetPosition(position_);
    ApplyRange();
}

void TTrackBar::SetPosition(int v)
{
    v = std::clamp(v, min_, max_);
    if (v == position_)
        return;
    position_ = v;
    ApplyRange();
    AccessibleValueChanged();
    DoNotify(OnChange, this);
}

void TTrackBar::PageEvent(int kind, int x, int y)
{
    // The range input's new value comes as x.
    if (kind == peInput)
        SetPosition(x);
    else
        TWinControl::PageEvent(kind, x, y);
}
