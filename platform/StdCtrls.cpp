// What a label does alike on every backend; the measuring and the showing
// are the backend's.
#include "platform/StdCtrls.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    parentColor_ = true;
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustBounds();
}

void TLabel::SetTransparent(bool value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    ShowLabel();
}

void TLabel::AdjustBounds()
{
    if (!autoSize_ || Loading())
        return;
    // An empty caption still measures one blank, as the system's text
    // measuring of an empty label does.
    const platform::TextExtent extent = platform::MeasureText(font_, caption_.empty() ? String(" ") : caption_);
    SetBounds(left_, top_, extent.width, extent.height);
}

void TLabel::TextChanged()
{
    AdjustBounds();
    ShowLabel();
}

void TLabel::FontChanged()
{
    AdjustBounds();
    ShowLabel();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}
