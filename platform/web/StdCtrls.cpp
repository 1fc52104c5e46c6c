#include "platform/StdCtrls.h"

#include "platform/web/Controls.h"

void TLabel::ShowLabel()
{
    if (!native_->element)
        return;
    web::SetText(native_->element, caption_);
    web::SetBackground(native_->element, transparent_ ? String() : ToCss(color_));
}

// The page draws the label's element.
void TLabel::Paint(platform::Surface& /*surface*/) {}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::TextChanged()
{
    if (native_->element)
        web::SetText(native_->element, caption_);
}

bool TButton::HandleEvent(platform::NativeEvent& event)
{
    // The page's button is pressed by the mouse, Space and Enter alike.
    if (event.kind == peClick) {
        if (Enabled())
            Click();
        return true;
    }
    return TWinControl::HandleEvent(event);
}
