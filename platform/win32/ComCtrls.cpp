// Windows' slider: the common controls' trackbar, so keyboard, mouse,
// touch and screen readers work as with any Windows program.
#include "platform/ComCtrls.h"

#include "platform/win32/Controls.h"

#include <commctrl.h>

#include <algorithm>

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 45); }

void TTrackBar::ShowRange()
{
    HWND h = native_->hwnd;
    if (!h)
        return;
    SendMessageW(h, TBM_SETRANGEMIN, FALSE, min_);
    SendMessageW(h, TBM_SETRANGEMAX, FALSE, max_);
    SendMessageW(h, TBM_SETLINESIZE, 0, std::max(1, lineSize_));
    SendMessageW(h, TBM_SETPAGESIZE, 0, pageSize_);
    SendMessageW(h, TBM_SETTICFREQ, std::max(1, frequency_), 0);
    SendMessageW(h, TBM_SETPOS, TRUE, position_);
}

bool TTrackBar::HandleEvent(platform::NativeEvent& event)
{
    // Every move by mouse, keyboard or touch tells the parent.
    if (event.msg != WM_HSCROLL)
        return TWinControl::HandleEvent(event);
    SetPosition(int(SendMessageW(native_->hwnd, TBM_GETPOS, 0, 0)));
    event.handled = true;
    return true;
}
