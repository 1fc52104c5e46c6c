// What a self-painting control does alike on every backend: its messages
// reach the window procedure through the application's exception handling.
#include "platform/CustomControl.h"

void TCustomControl::WndProc(TMessage& message)
{
    if (message.Msg == WM_PAINT)
        Paint();
}

void TCustomControl::Deliver(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    InvokeHandler([&] { WndProc(message); });
}

void TCustomControl::Press()
{
    const LPARAM centre = MAKELPARAM(width_ / 2, height_ / 2);
    Deliver(WM_LBUTTONDOWN, 0x0001, centre); // the left button held
    Deliver(WM_LBUTTONUP, 0, centre);
}
