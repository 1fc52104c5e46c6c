// The browser's slider: a range input, so keyboard, touch and screen
// readers work as they do with any page.
#include "platform/ComCtrls.h"

#include "platform/web/Controls.h"

#include <algorithm>

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 45); }

void TTrackBar::ShowRange()
{
    if (native_->element)
        web::SetRange(native_->element, min_, max_, position_, std::max(1, lineSize_), pageSize_, frequency_);
}

bool TTrackBar::HandleEvent(platform::NativeEvent& event)
{
    // The range input's new value comes as x.
    if (event.kind != peInput)
        return TWinControl::HandleEvent(event);
    SetPosition(event.x);
    return true;
}
