// TWinControl: the control that wraps one QWidget and hosts children,
// windowed or not (declared with the control tree in Controls.h).
#include "platform/Controls.h"

#include "platform/qt/Native.h"
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <unordered_map>

namespace {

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

TWinControl* TWinControl::FromHandle(HWND handle)
{
    const auto it = LiveWidgets().find(static_cast<QWidget*>(handle));
    return it == LiveWidgets().end() ? nullptr : it->second;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // Children still alive lose this parent before the widget goes, so Qt
    // never deletes a widget that a component owns.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    if (Parent()) {
        auto& tabs = Parent()->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    if (widget_) {
        LiveWidgets().erase(widget_.data());
        if (auto* bridge = dynamic_cast<ControlBridge*>(widget_.data()))
            bridge->Detach();
        delete widget_.data();
    }
}

void TWinControl::AttachWidget(QWidget* widget)
{
    widget_ = widget;
    LiveWidgets()[widget] = this;
    widget->setGeometry(left_, top_, width_, height_);
    widget->setFont(ToQFont(font_));
}

void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == Parent())
        return;
    if (Parent()) {
        auto& tabs = Parent()->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    TControl::SetParent(parent);
    if (!widget_)
        return;
    widget_->setParent(parent ? parent->widget_.data() : nullptr);
    widget_->setGeometry(left_, top_, width_, height_);
    if (parent) {
        parent->tabList_.push_back(this);
        FillBackgroundFromParent();
        widget_->setVisible(visible_);
    }
}

void TWinControl::FillBackgroundFromParent()
{
    if (!widget_ || !Parent())
        return;
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, ToQColor(Parent()->Color()));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

void TWinControl::Invalidate()
{
    if (widget_)
        widget_->update();
}

void TWinControl::InvalidateRect(const QRect& rect)
{
    if (widget_)
        widget_->update(rect);
}

void TWinControl::BoundsChanged(const TRect&)
{
    if (widget_)
        widget_->setGeometry(left_, top_, width_, height_);
}

void TWinControl::VisibleChanged()
{
    if (widget_ && Parent())
        widget_->setVisible(visible_);
}

void TWinControl::EnabledChanged()
{
    if (widget_)
        widget_->setEnabled(enabled_);
}

void TWinControl::FontChanged()
{
    if (widget_)
        widget_->setFont(ToQFont(font_));
    for (TControl* child : controls_)
        child->ParentFontChanged();
    Invalidate();
}

void TWinControl::ColorChanged()
{
    for (TControl* child : controls_) {
        child->ParentColorChanged();
        if (auto* windowed = dynamic_cast<TWinControl*>(child))
            windowed->FillBackgroundFromParent();
    }
    Invalidate();
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& tabs = Parent()->tabList_;
    return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent() || order < 0)
        return;
    auto& tabs = Parent()->tabList_;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    tabs.insert(tabs.begin() + std::min<size_t>(static_cast<size_t>(order), tabs.size()), this);
    Parent()->ApplyTabOrder();
}

void TWinControl::ApplyTabOrder()
{
    QWidget* previous = nullptr;
    for (TWinControl* c : tabList_) {
        if (!c->widget_ || c->widget_->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, c->widget_);
        previous = c->widget_;
    }
}

bool TWinControl::Focused() const
{
    return widget_ && widget_->hasFocus();
}

void TWinControl::SetFocus()
{
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}

void TWinControl::DropFocus()
{
    if (widget_)
        widget_->clearFocus();
}

TGraphicControl* TWinControl::GraphicControlAt(const QPoint& pos) const
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        auto* g = dynamic_cast<TGraphicControl*>(*it);
        if (g && g->Visible() && ToQRect(g->BoundsRect()).contains(pos))
            return g;
    }
    return nullptr;
}

void TWinControl::PaintControls(QPainter& painter, const QRegion& region)
{
    for (TControl* c : controls_) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible())
            continue;
        const QRect bounds = ToQRect(g->BoundsRect());
        if (!region.intersects(bounds))
            continue;
        painter.save();
        painter.setClipRegion(region & bounds);
        painter.translate(bounds.topLeft());
        InvokeHandler([&] { g->Paint(painter); });
        painter.restore();
    }
}

bool TWinControl::WidgetEvent(QEvent*, const std::function<bool()>& base)
{
    return base();
}

bool TWinControl::HostEvent(QEvent* event, const std::function<bool()>& base)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            TGraphicControl* g = GraphicControlAt(me->position().toPoint());
            pressed_ = (g && g->Enabled()) ? g : nullptr;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && pressed_) {
            TGraphicControl* g = pressed_;
            pressed_ = nullptr;
            // A windowless control captures the mouse while pressed: the
            // click counts only if it is released over the same control.
            if (ToQRect(g->BoundsRect()).contains(me->position().toPoint()))
                g->Click();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        TGraphicControl* g = GraphicControlAt(me->position().toPoint());
        const Qt::CursorShape shape = ToQtCursor(g ? g->Cursor : Cursor);
        if (widget_ && widget_->cursor().shape() != shape)
            widget_->setCursor(shape);
        break;
    }
    default:
        break;
    }
    return base();
}

void TWinControl::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "TabOrder") SetTabOrder(platform::IntValue(p, ctx));
    else if (p.name == "TabStop") {
        TabStop = platform::BoolValue(p, ctx);
        if (widget_ && !TabStop) widget_->setFocusPolicy(Qt::ClickFocus);
    } else TControl::SetProperty(p, ctx);
}
