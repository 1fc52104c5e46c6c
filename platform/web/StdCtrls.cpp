#include "platform/StdCtrls.h"

void TLabel::SetTransparent(bool value)
{
    transparent_ = value;
    ApplyBackground();
}

void TLabel::AdjustBounds()
{
    if (!autoSize_ || Loading())
        return;
    // An empty caption still measures one blank, as on the desktop.
    const String text = caption_.empty() ? String(" ") : caption_;
    const TFontStyles& s = font_.Style();
    const int width = web::MeasureText(text, font_.Family(), font_.PixelSize(), s.Bold, s.Italic);
    // The line height of the embedded faces: 1.15 of the pixel size, rounded up.
    const int height = (font_.PixelSize() * 115 + 99) / 100;
    SetBounds(left_, top_, width, height);
}

void TLabel::ElementCreated()
{
    web::SetText(native_->element, caption_);
    ApplyBackground();
}

void TLabel::ApplyBackground()
{
    if (native_->element)
        web::SetBackground(native_->element, transparent_ ? String() : ToCss(color_));
}

void TLabel::TextChanged()
{
    if (native_->element)
        web::SetText(native_->element, caption_);
    AdjustBounds();
}

void TLabel::FontChanged()
{
    ApplyFont(*this);
    AdjustBounds();
}

void TLabel::ColorChanged() { ApplyBackground(); }

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::ElementCreated() { web::SetText(native_->element, caption_); }

void TButton::TextChanged()
{
    if (native_->element)
        web::SetText(native_->element, caption_);
}

void TButton::PageEvent(int kind, int x, int y)
{
    // The page's button is pressed by the mouse, Space and Enter alike.
    if (kind == peClick && Enabled())
        Click();
    else
        TWinControl::PageEvent(kind == peClick ? 0 : kind, x, y);
}
