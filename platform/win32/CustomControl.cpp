#include "platform/CustomControl.h"

#include "platform/win32/Controls.h"
#include "platform/win32/Density.h"

using platform::win32::ToDevice;
using platform::win32::ToLogical;

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner)
{
    TabStop = false;
    SetPixelsTarget(*Canvas(), &native_->pixels);
}

namespace {

// The pointer's place in the program's pixels, as the window procedure sees it.
LPARAM InProgramPixels(LPARAM lParam)
{
    return MAKELPARAM(ToLogical(GET_X_LPARAM(lParam)), ToLogical(GET_Y_LPARAM(lParam)));
}

} // namespace

bool TCustomControl::HandleEvent(platform::NativeEvent& event)
{
    switch (event.msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(event.hwnd, &ps);
        // Painted whole each time: the control is small and repaints seldom.
        native_->pixels.Resize(width_, height_, Parent() ? ToPixel(Parent()->Color()) : 0xFF000000u);
        Deliver(WM_PAINT, 0, 0);
        ShowPixels(dc, native_->pixels, ToDevice(width_), ToDevice(height_));
        EndPaint(event.hwnd, &ps);
        event.handled = true;
        return true;
    }
    case WM_LBUTTONDOWN:
        // The control keeps the mouse while the button is held, so the
        // release reaches it wherever it happens.
        SetCapture(event.hwnd);
        Deliver(event.msg, event.wParam, InProgramPixels(event.lParam));
        break;
    case WM_LBUTTONUP:
        if (GetCapture() == event.hwnd)
            ReleaseCapture();
        Deliver(event.msg, event.wParam, InProgramPixels(event.lParam));
        break;
    // The system's own leave notification, asked for by TrackMouseEvent.
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        Deliver(event.msg, event.wParam, InProgramPixels(event.lParam));
        break;
    default:
        return TWinControl::HandleEvent(event);
    }
    event.handled = true;
    Invalidate();
    return true;
}

void TCustomControl::Invalidate()
{
    if (native_->hwnd)
        ::InvalidateRect(native_->hwnd, nullptr, FALSE);
}
