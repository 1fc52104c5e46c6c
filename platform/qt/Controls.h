// The control tree: TControl, the windowless TGraphicControl painted by its
// parent, and the windowed TWinControl, which wraps one QWidget. Qt has no
// windowless widgets; a parent paints its windowless children itself, in
// creation order and under its windowed ones, as the program expects.
// Included by platform/Controls.h, after what every backend shares.
#pragma once

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/qt/Graphics.h"
#include "core/Types.h"
#include "platform/Font.h"
#include "platform/Windows.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TControl;
class TWinControl;

// A control without a window: it paints itself on its parent's surface, in
// creation order, under every windowed child of that parent.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    void Invalidate() override;
    // Paints at (0, 0) of the control; the parent has translated and clipped.
    virtual void Paint(QPainter& painter) = 0;

protected:
    void BoundsChanged(const TRect& old) override;
    void VisibleChanged() override;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    QWidget* Widget() const { return widget_; }
    HWND Handle() const { return widget_; }
    // The live control whose window this is, or null.
    static TWinControl* FromHandle(HWND handle);
    void Invalidate() override;
    void InvalidateRect(const QRect& rect);
    void InvalidateRect(const TRect& rect) { InvalidateRect(ToQRect(rect)); }
    void SetParent(TWinControl* parent) override;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = true;
    bool Focused() const;
    virtual void SetFocus();
    // Lets go of the keyboard focus without handing it on: disabling a
    // focused control hands it to the next one, which a screen reader
    // would announce on the way to where the focus is going next.
    void DropFocus();

    // The controls whose parent this is, in creation order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The topmost visible windowless child at a point of this control.
    TGraphicControl* GraphicControlAt(const QPoint& pos) const;

    // Every event of the wrapped widget comes here first; `base` runs the
    // widget's own processing.
    virtual bool WidgetEvent(QEvent* event, const std::function<bool()>& base);
    // Set by TrackMouseEvent, cleared when its one leave notification is sent.
    bool trackLeave = false;

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;

protected:
    // Subclasses make their widget in their constructor and hand it over.
    void AttachWidget(QWidget* widget);
    void BoundsChanged(const TRect& old) override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    // Paints the windowless children inside `region` (client coordinates),
    // only there: a step that changes a few small areas repaints only them.
    void PaintControls(QPainter& painter, const QRegion& region);
    // Shared by the windows that host windowless children: paint, clicks and cursor.
    bool HostEvent(QEvent* event, const std::function<bool()>& base);
    void ApplyTabOrder();
    // A windowed child fills its background with its parent's colour before
    // it paints, so the partly transparent pixels of a styled slider or
    // button never build up over what was drawn there before.
    void FillBackgroundFromParent();

    QPointer<QWidget> widget_;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    TGraphicControl* pressed_ = nullptr;
};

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
        return control_ ? control_->WidgetEvent(event, base) : base();
    }

private:
    TWinControl* control_;
};
