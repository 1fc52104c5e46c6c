#include "platform/ComCtrls.h"

#include <algorithm>

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 45); }

void TTrackBar::ApplyRange()
{
    if (element_)
        web::SetRange(element_, min_, max_, position_, std::max(1, lineSize_), frequency_);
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

void TTrackBar::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    using namespace platform;
    const String& n = p.name;
    if (n == "Min") SetMin(IntValue(p, ctx));
    else if (n == "Max") SetMax(IntValue(p, ctx));
    else if (n == "Position") SetPosition(IntValue(p, ctx));
    else if (n == "Frequency") SetFrequency(IntValue(p, ctx));
    else if (n == "PageSize") SetPageSize(IntValue(p, ctx));
    else if (n == "LineSize") SetLineSize(IntValue(p, ctx));
    else if (n == "SelStart" || n == "SelEnd") {
        if (IntValue(p, ctx) != 0) ctx.Fail(p.line, "selection ranges are not supported");
    } else if (n == "Orientation" || n == "TickMarks" || n == "TickStyle") {
        const String v = IdentValue(p, ctx);
        if (v != "trHorizontal" && v != "tmBottomRight" && v != "tsAuto")
            ctx.Fail(p.line, "only horizontal sliders with automatic ticks below are supported, not " + v);
    }
    else if (n == "OnChange") OnChange = ctx.NotifyHandler(p);
    else TWinControl::SetProperty(p, ctx);
}
