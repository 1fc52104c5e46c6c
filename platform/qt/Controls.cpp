// The desktop's part of every control: a windowed control's widget shows
// its bounds, visibility, enabled state and font; a windowless one has
// nothing of its own and is painted by its parent.
#include "platform/qt/Controls.h"

#include "platform/qt/Native.h"

#include <QPalette>

TControl::Native* TControl::MakeNative(TControl&)
{
    return new Native;
}

namespace {

// A windowed child fills its background with its parent's colour before
// it paints, so the partly transparent pixels of a styled slider or button
// never build up over what was drawn there before.
void FillBackgroundFromParent(TControl& control)
{
    QWidget* widget = WidgetOf(&control);
    if (!widget || !control.Parent())
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(control.Parent()->Color()));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

void TControl::ShowParent()
{
    QWidget* widget = native_->widget.data();
    if (!widget)
        return;
    widget->setParent(parent_ ? WidgetOf(parent_) : nullptr);
    widget->setGeometry(left_, top_, width_, height_);
    if (parent_) {
        FillBackgroundFromParent(*this);
        widget->setVisible(visible_);
    }
}

void TControl::ShowBounds()
{
    QWidget* widget = native_->widget.data();
    if (!widget)
        return;
    // A window's place is its frame's; a child's is its own.
    if (widget->isWindow()) {
        widget->move(left_, top_);
        widget->resize(width_, height_);
    } else {
        widget->setGeometry(left_, top_, width_, height_);
    }
}

void TControl::ShowVisible()
{
    // A window (a form) is shown by the form itself.
    if (QWidget* widget = native_->widget.data(); widget && parent_)
        widget->setVisible(visible_);
}

void TControl::ShowEnabled()
{
    if (QWidget* widget = native_->widget.data())
        widget->setEnabled(enabled_);
}

void TControl::ShowFont()
{
    if (QWidget* widget = native_->widget.data())
        widget->setFont(ToQFont(font_));
}

void TControl::ShowParentColor()
{
    FillBackgroundFromParent(*this);
}

void TControl::Loaded() { TComponent::Loaded(); }
