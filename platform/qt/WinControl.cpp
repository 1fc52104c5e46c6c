// The desktop's part of a windowed control: the QWidget it wraps, its
// handle, focus and tab order, and the painting and mouse of the
// windowless children it hosts.
#include "platform/qt/Controls.h"

#include "platform/qt/Native.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <unordered_map>

namespace {

// Ties each windowed control to its QWidget through one shared map, which leads from a handle back
// to its control. AttachWidget fills both the map and the control's native part, and the deleter
// undoes this when that part goes. Repaint and focus requests do nothing while there is no widget.
// Windowless children have no widget here: PaintControls draws them inside their host, and
// HostEvent turns the host's mouse events into their clicks and cursors.
std::unordered_map<QWidget*, TWinControl*>& LiveWidgets()
{
    static std::unordered_map<QWidget*, TWinControl*> widgets;
    return widgets;
}

Qt::CursorShape ToQtCursor(TCursor cursor)
{
    return cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

} // namespace

HWND TWinControl::Handle() const
{
    return WidgetOf(this);
}

TWinControl* TWinControl::FromHandle(HWND handle)
{
    // The handle serves only as a key and is not dereferenced, so one that has no entry gives
    // null.
    const auto it = LiveWidgets().find(static_cast<QWidget*>(handle));
    return it == LiveWidgets().end() ? nullptr : it->second;
}

void AttachWidget(TWinControl& control, QWidget* widget)
{
    control.NativePart()->widget = widget;
    LiveWidgets()[widget] = &control;
    widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
    widget->setFont(ToQFont(*control.Font()));
}

// The widget goes with the control's part (TWinControl's destructor).
void TControl::NativeDeleter::operator()(Native* native) const
{
    if (QWidget* widget = native->widget.data()) {
        // The entry goes before the widget does, so FromHandle cannot find the control through a
        // widget being destroyed.
        LiveWidgets().erase(widget);
        // Not every widget need be a bridge; one that is must be detached while it still exists.
        if (auto* bridge = dynamic_cast<ControlBridge*>(widget))
            bridge->Detach();
        delete widget;
    }
    delete native;
}

void TWinControl::Invalidate()
{
    if (QWidget* widget = WidgetOf(this))
        widget->update();
}

void TWinControl::InvalidateRect(const TRect& rect)
{
    if (QWidget* widget = WidgetOf(this))
        widget->update(ToQRect(rect));
}

void TWinControl::ApplyTabOrder()
{
    QWidget* previous = nullptr;
    for (TWinControl* c : tabList_) {
        QWidget* widget = WidgetOf(c);
        // Skipped widgets do not become `previous`, so the chain closes over them: for A, B, C
        // with B taking no focus, the one call made links A to C.
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void TWinControl::ApplyTabStop()
{
    // Click focus keeps the widget reachable by mouse but takes it out of Tab's round.
    if (QWidget* widget = WidgetOf(this); widget && !TabStop)
        widget->setFocusPolicy(Qt::ClickFocus);
}

bool TWinControl::Focused() const
{
    QWidget* widget = WidgetOf(this);
    return widget && widget->hasFocus();
}

void TWinControl::SetFocus()
{
    if (QWidget* widget = WidgetOf(this))
        widget->setFocus(Qt::OtherFocusReason);
}

void TWinControl::DropFocus()
{
    if (QWidget* widget = WidgetOf(this))
        widget->clearFocus();
}

TGraphicControl* GraphicControlAt(const TWinControl& control, const QPoint& pos)
{
    const auto& controls = control.Controls();
    // Backwards, because PaintControls paints forwards: where children overlap, the last one is on
    // top and gets the mouse.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        auto* g = dynamic_cast<TGraphicControl*>(*it);
        if (g && g->Visible() && ToQRect(g->BoundsRect()).contains(pos))
            return g;
    }
    return nullptr;
}

void PaintControls(const TWinControl& control, QPainter& painter, const QRegion& region)
{
    for (TControl* c : control.Controls()) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible())
            continue;
        const QRect bounds = ToQRect(g->BoundsRect());
        if (!region.intersects(bounds))
            continue;
        painter.save();
        // The clip is in the host's coordinates, so it is set before the translation. A child at
        // (10, 20) then paints from its own (0, 0).
        painter.setClipRegion(region & bounds);
        painter.translate(bounds.topLeft());
        platform::Surface surface(painter);
        InvokeHandler([&] { g->Paint(surface); });
        painter.restore();
    }
}

bool TWinControl::HandleEvent(platform::NativeEvent& event)
{
    return event.base();
}

bool HostEvent(TWinControl& control, platform::NativeEvent& e)
{
    QEvent* event = e.event;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click, which must count as a press or
    // its release would click nothing.
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            TGraphicControl* g = GraphicControlAt(control, me->position().toPoint());
            // A disabled child still hides those beneath it: the press is stored as null, not
            // passed down.
            control.SetPressedChild((g && g->Enabled()) ? g : nullptr);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && control.PressedChild()) {
            TGraphicControl* g = control.PressedChild();
            // Cleared before Click, so the handler already finds no child pressed.
            control.SetPressedChild(nullptr);
            // A windowless control captures the mouse while pressed: the
            // click counts only if it is released over the same control.
            if (ToQRect(g->BoundsRect()).contains(me->position().toPoint()))
                g->Click();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        TGraphicControl* g = GraphicControlAt(control, me->position().toPoint());
        const Qt::CursorShape shape = ToQtCursor(g ? g->Cursor : control.Cursor);
        QWidget* widget = WidgetOf(&control);
        if (widget && widget->cursor().shape() != shape)
            widget->setCursor(shape);
        break;
    }
    default:
        break;
    }
    // Reached from every case, so the host's own handling follows the children's.
    return e.base();
}
