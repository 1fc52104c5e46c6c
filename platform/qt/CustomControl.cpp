/*
 * Turns the Qt events of a self-painting control into numbered window messages and passes them to
 * Deliver. Painting lends the canvas a painter for the length of WM_PAINT, then draws the
 * windowless children on top. Mouse events are delivered first and then go on to HostEvent.
 * TrackMouseEvent sets the trackLeave flag that the next Leave event uses up.
 */
#include "platform/CustomControl.h"

#include "platform/qt/Controls.h"

#include "platform/qt/HostWidget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Shift with the left button held gives 0x0001 | 0x0004 = 0x0005. On a release, Qt's buttons() no
// longer holds the released button, so its bit is clear.
WPARAM KeyState(const QMouseEvent* me)
{
    WPARAM keys = 0;
    if (me->buttons() & Qt::LeftButton) keys |= 0x0001;
    if (me->buttons() & Qt::RightButton) keys |= 0x0002;
    if (me->modifiers() & Qt::ShiftModifier) keys |= 0x0004;
    if (me->modifiers() & Qt::ControlModifier) keys |= 0x0008;
    if (me->buttons() & Qt::MiddleButton) keys |= 0x0010;
    return keys;
}

} // namespace

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner)
{
    QWidget* widget = CreateHostWidget(this);
    AttachWidget(*this, widget);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TCustomControl::Invalidate()
{
    TWinControl::Invalidate();
}

bool TCustomControl::HandleEvent(platform::NativeEvent& e)
{
    QEvent* event = e.event;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(WidgetOf(this));
        SetPainter(canvas_, &painter);
        Deliver(WM_PAINT, 0, 0);
        // The painter is local to this case, so the canvas must let go of it before it is
        // destroyed.
        SetPainter(canvas_, nullptr);
        PaintControls(*this, painter, static_cast<QPaintEvent*>(event)->region());
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        Deliver(WM_MOUSEMOVE, KeyState(me), MAKELPARAM(p.x(), p.y()));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        const bool up = event->type() == QEvent::MouseButtonRelease;
        UINT msg = 0;
        switch (me->button()) {
        case Qt::LeftButton: msg = up ? WM_LBUTTONUP : (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN); break;
        // Only the left button has a double-click message; a second quick press of the right or
        // middle one arrives as another plain press.
        case Qt::RightButton: msg = up ? WM_RBUTTONUP : WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: msg = up ? WM_MBUTTONUP : WM_MBUTTONDOWN; break;
        default: break;
        }
        // Other buttons leave msg at 0: nothing is delivered, but HostEvent still sees the event.
        if (msg)
            Deliver(msg, KeyState(me), MAKELPARAM(p.x(), p.y()));
        break;
    }
    case QEvent::Leave:
        // Leave notifications are one-shot: only the one asked for arrives.
        if (trackLeave) {
            // Cleared before delivery, so a handler that asks for tracking again keeps its new
            // request.
            trackLeave = false;
            Deliver(WM_MOUSELEAVE, 0, 0);
        }
        break;
    default:
        break;
    }
    return HostEvent(*this, e);
}

bool TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track)
        return false;
    TWinControl* control = TWinControl::FromHandle(track->hwndTrack);
    if (!control)
        return false;
    if (!(track->dwFlags & TME_LEAVE))
        return true;
    control->trackLeave = true;
    QWidget* w = WidgetOf(control);
    // If the pointer is already outside, Qt may have no leave left to send, so one is queued.
    // Being posted, it arrives only after this call has returned.
    if (!w->rect().contains(w->mapFromGlobal(QCursor::pos())) && !w->underMouse())
        QCoreApplication::postEvent(w, new QEvent(QEvent::Leave));
    return true;
}
