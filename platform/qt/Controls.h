// The desktop's part of the control tree (platform/Controls.h): a windowed
// control wraps one QWidget, made by the control's class and handed over
// with AttachWidget. Qt has no windowless widgets; a parent paints its
// windowless children itself, in creation order and under its windowed
// ones. For the layer's own Qt code and the tests that look into it.
#pragma once

#include "platform/Controls.h"
#include "platform/qt/Graphics.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

// A control's widget: only windowed controls have one.
struct TControl::Native {
    QPointer<QWidget> widget;
};

// A Qt event as it reaches a windowed control; `base` runs the widget's own
// processing, which the control may leave out.
class platform::NativeEvent {
public:
    NativeEvent(QEvent* event, const std::function<bool()>& base) : event(event), base(base) {}
    QEvent* const event;
    const std::function<bool()>& base;
};

// The control's widget, or null (a windowless control, or one whose widget is gone).
inline QWidget* WidgetOf(const TControl* control) { return control->NativePart()->widget.data(); }
// The control's widget class made it in its constructor and hands it over.
void AttachWidget(TWinControl& control, QWidget* widget);
inline void InvalidateRect(TWinControl& control, const QRect& rect) { control.InvalidateRect(ToTRect(rect)); }
// The topmost visible windowless child at a point of the control.
TGraphicControl* GraphicControlAt(const TWinControl& control, const QPoint& pos);
// Paints the windowless children inside `region` (client coordinates),
// only there: a step that changes a few small areas repaints only them.
void PaintControls(const TWinControl& control, QPainter& painter, const QRegion& region);
// Shared by the windows that host windowless children: clicks and cursor.
bool HostEvent(TWinControl& control, platform::NativeEvent& event);

// The part of a wrapped widget that hands its events to its control. The
// control clears it before its widget is deleted, so no event that the
// deletion sends reaches a control that is half gone.
class ControlBridge {
public:
    explicit ControlBridge(TWinControl* control) : control_(control) {}
    virtual ~ControlBridge() = default;
    void Detach() { control_ = nullptr; }
    // The control, or null once it is going.
    TWinControl* Control() const { return control_; }

protected:
    bool Forward(QEvent* event, const std::function<bool()>& base)
    {
        if (!control_)
            return base();
        platform::NativeEvent e(event, base);
        return control_->HandleEvent(e);
    }

private:
    TWinControl* control_;
};
