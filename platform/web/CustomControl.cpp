/*
 * Turns the page's pointer events into numbered window messages and shows what the control paints.
 * HandleEvent passes each event on and then calls Invalidate, which resizes the pixel buffer,
 * sends WM_PAINT and copies the result to the canvas element. The constructor makes that same
 * buffer the target of the control's canvas, so drawing reaches the page only through Invalidate.
 */
#include "platform/CustomControl.h"

#include "platform/web/Controls.h"

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner)
{
    TabStop = false;
    SetPixelsTarget(*Canvas(), &native_->pixels);
}

bool TCustomControl::HandleEvent(platform::NativeEvent& event)
{
    const int x = event.x, y = event.y;
    switch (event.kind) {
    case peMouseMove: Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); break;
    case peMouseDown: Deliver(WM_LBUTTONDOWN, 1, MAKELPARAM(x, y)); break;
    case peMouseUp: Deliver(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); break;
    case peMouseLeave:
        // One leave notification per request, as the system sends it.
        if (trackLeave) {
            // Cleared before the message goes out, so a handler that calls TrackMouseEvent again
            // while it runs keeps its new request.
            trackLeave = false;
            Deliver(WM_MOUSELEAVE, 0, 0);
        }
        break;
    case peClick:
        // The keyboard's activation of the focused picture-button.
        Press();
        break;
    default: break;
    }
    Invalidate();
    return true;
}

void TCustomControl::Invalidate()
{
    if (!native_->element)
        return;
    // Painted whole each time: the control is small and repaints seldom.
    PixelBuffer& surface = native_->pixels;
    surface.Resize(width_, height_, Parent() ? ToPixel(Parent()->Color()) : 0xFF000000u);
    Deliver(WM_PAINT, 0, 0);
    web::ShowOnCanvas(native_->element, surface, TRect(0, 0, width_, height_));
}

bool TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || !(track->dwFlags & TME_LEAVE))
        return false;
    TWinControl* control = TWinControl::FromHandle(track->hwndTrack);
    if (!control)
        return false;
    control->trackLeave = true;
    return true;
}
