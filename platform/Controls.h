// Controls: the windowless TGraphicControl, painted by its parent, and the
// windowed TWinControl, which wraps one QWidget.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "Types.h"
#include "Windows.h"

#include <QFont>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TWinControl;

enum TCursor : int { crDefault = 0, crArrow = -2, crHandPoint = -21 };

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

class TFont {
public:
    const String& Name() const { return name_; }
    // Negative: character height in pixels without internal leading.
    int Height() const { return height_; }
    // Points at the screen's pixels per inch.
    int Size() const;
    TColor Color() const { return color_; }
    const TFontStyles& Style() const { return style_; }

    void SetName(const String& name) { name_ = name; Changed(); }
    void SetHeight(int height) { height_ = height; Changed(); }
    void SetSize(int points);
    void SetColor(TColor color) { color_ = color; Changed(); }
    void SetStyle(const TFontStyles& style) { style_ = style; Changed(); }
    void Assign(const TFont& other);

    // Built once per change: captions are measured and drawn on every step.
    const QFont& ToQFont() const;
    std::function<void()> OnChange;

private:
    void Changed() { cached_.reset(); if (OnChange) OnChange(); }
    mutable std::optional<QFont> cached_;
    String name_ = "MS Sans Serif";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);

    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    bool ParentFont() const { return parentFont_; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    TCursor Cursor = crDefault;
    String Hint;
    TNotifyEvent OnClick;

    virtual void Invalidate() = 0;
    // Raised when the control is clicked with the left button.
    virtual void Click() { DoNotify(OnClick, this); }

    void SetProperty(const platform::DfmProperty& p, LoadContext& ctx) override;

protected:
    virtual void BoundsChanged(const QRect& /*old*/) {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void TextChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    // A parent's font or colour changed; children that follow it update.
    void ParentFontChanged();
    void ParentColorChanged();
    friend class TWinControl;

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    String caption_;
    TFont font_;
    bool parentFont_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;

private:
    TWinControl* parent_ = nullptr;
};

// A control without a window: it paints itself on its parent's surface, in
// creation order, under every windowed child of that parent.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    void Invalidate() override;
    // Paints at (0, 0) of the control; the parent has translated and clipped.
    virtual void Paint(QPainter& painter) = 0;

protected:
    void BoundsChanged(const QRect& old) override;
    void VisibleChanged() override;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    QWidget* Widget() const { return widget_; }
    HWND Handle() const { return widget_; }
    void Invalidate() override;
    void InvalidateRect(const QRect& rect);
    void SetParent(TWinControl* parent) override;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = true;
    bool Focused() const;
    virtual void SetFocus();

    // The controls whose parent this is, in creation order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The topmost visible windowless child at a point of this control.
    TGraphicControl* GraphicControlAt(const QPoint& pos) const;

    // Every event of the wrapped widget comes here first; `base` runs the
    // widget's own processing.
    virtual bool WidgetEvent(QEvent* event, const std::function<bool()>& base);
    // Set by TrackMouseEvent, cleared when its one leave notification is sent.
    bool trackLeave = false;

    void SetProperty(const platform::DfmProperty& p, LoadContext& ctx) override;

protected:
    // Subclasses make their widget in their constructor and hand it over.
    void AttachWidget(QWidget* widget);
    void BoundsChanged(const QRect& old) override;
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

// A windowed control that paints itself through Paint() and sees its window
// messages through WndProc.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);

    virtual void WndProc(TMessage& message);
    virtual void Paint() {}
    TCanvas* Canvas() { return &canvas_; }

    bool WidgetEvent(QEvent* event, const std::function<bool()>& base) override;

protected:
    virtual void SetAutoSize(bool value) { autoSize_ = value; }
    bool autoSize_ = false;

private:
    void Deliver(UINT msg, WPARAM wParam, LPARAM lParam);
    TCanvas canvas_{static_cast<QPainter*>(nullptr)};
};

// A Qt widget class whose events go to its control first (buttons, sliders).
template <class Base> class Bridged : public Base {
public:
    explicit Bridged(TWinControl* control) : control_(control) {}

protected:
    bool event(QEvent* e) override
    {
        return control_->WidgetEvent(e, [this, e] { return Base::event(e); });
    }

private:
    TWinControl* control_;
};

// The window of TForm and TCustomControl: every event goes to the control first.
QWidget* CreateHostWidget(TWinControl* control);

// Registry of component classes by name, for the form loader.
using ComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(const String& className, ComponentFactory factory);
const ComponentFactory* FindComponentClass(const String& className);

template <class T> struct RegisterClassOf {
    explicit RegisterClassOf(const char* name)
    {
        RegisterComponentClass(name, [](TComponent* owner) -> TComponent* { return new T(owner); });
    }
};
