#include "platform/CustomControl.h"

#include "platform/qt/HostWidget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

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
    AttachWidget(CreateHostWidget(this));
    widget_->setFocusPolicy(Qt::NoFocus);
    widget_->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TCustomControl::WndProc(TMessage& message)
{
    // The default window procedure: painting is the only message with work
    // of its own here; Qt's processing of the event follows afterwards.
    if (message.Msg == WM_PAINT)
        Paint();
}

bool TCustomControl::WidgetEvent(QEvent* event, const std::function<bool()>& base)
{
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(widget_);
        SetPainter(canvas_, &painter);
        Deliver(WM_PAINT, 0, 0);
        SetPainter(canvas_, nullptr);
        PaintControls(painter, static_cast<QPaintEvent*>(event)->region());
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
        case Qt::RightButton: msg = up ? WM_RBUTTONUP : WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: msg = up ? WM_MBUTTONUP : WM_MBUTTONDOWN; break;
        default: break;
        }
        if (msg)
            Deliver(msg, KeyState(me), MAKELPARAM(p.x(), p.y()));
        break;
    }
    case QEvent::Leave:
        // Leave notifications are one-shot: only the one asked for arrives.
        if (trackLeave) {
            trackLeave = false;
            Deliver(WM_MOUSELEAVE, 0, 0);
        }
        break;
    default:
        break;
    }
    return HostEvent(event, base);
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
    QWidget* w = control->Widget();
    if (!w->rect().contains(w->mapFromGlobal(QCursor::pos())) && !w->underMouse())
        QCoreApplication::postEvent(w, new QEvent(QEvent::Leave));
    return true;
}
