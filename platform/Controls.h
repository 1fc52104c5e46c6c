// The control tree, declared once for every backend: TControl, the
// windowless TGraphicControl painted on its parent's surface, and the
// windowed TWinControl that hosts children, windowed or not. Windowless
// children are shown in creation order under every windowed one, as the
// program expects. Each backend keeps its own part of a control (a
// widget, a page element) behind TControl::Native and defines the
// functions marked "backend" below (platform/<backend>/Controls.cpp).
#pragma once

#include "core/Types.h"
#include "platform/Classes.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Windows.h"

#include <functional>
#include <memory>
#include <vector>

class TControl;
class TWinControl;

namespace platform {
// An input event as the backend's window system delivers it to a windowed
// control (platform/<backend>/Native.h): a Qt event, a page event.
class NativeEvent;
} // namespace platform

enum TCursor : int { crDefault = 0, crArrow = -2, crHandPoint = -21 };

// How an assistive tool (a screen reader) is shown a control. By default as
// what it is: a label as text, a picture as an image, a windowed control as
// its widget presents itself, a shape not at all; arNone leaves a
// decoration or a part of another control's text off, arButton makes a
// picture one that can be pressed.
enum TAccessibleRole { arDefault, arNone, arStaticText, arImage, arButton };

// Told of the changes an assistive tool must hear of. The accessibility
// layer above registers itself, so the controls need not know it; until
// then nobody listens.
class AccessibilityObserver {
public:
    virtual ~AccessibilityObserver() = default;
    virtual void CaptionChanged(TControl* control) = 0;
    virtual void StateChanged(TControl* control) = 0;
    virtual void ValueChanged(TControl* control) = 0;
    virtual void ControlDestroyed(TControl* control) = 0;
};
void SetAccessibilityObserver(AccessibilityObserver* observer);
// The observer of a backend that writes down what an assistive tool is
// shown (the page's attributes, Windows' window texts and annotations)
// instead of being asked for it: each change writes the control's
// description again.
class DescribingObserver : public AccessibilityObserver {
public:
    explicit DescribingObserver(void (*describe)(TControl*)) : describe_(describe) {}
    void CaptionChanged(TControl* c) override { describe_(c); }
    void StateChanged(TControl* c) override { describe_(c); }
    void ValueChanged(TControl* c) override { describe_(c); }
    void ControlDestroyed(TControl*) override {}

private:
    void (*describe_)(TControl*);
};

// What the backend makes a control of where it makes one for every control
// (the browser's page elements). The desktop gives only its windowed
// controls a window, made by the control itself, and never asks.
enum class TElementKind { Box, Text, Button, Range, Canvas };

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
    TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }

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

    // What an assistive tool reads: the name (empty: the text), a
    // description, the role, and the text read as the control's content
    // (empty: a label's caption, a slider's position).
    String AccessibleName;
    String AccessibleDescription;
    TAccessibleRole AccessibleRole = arDefault;
    std::function<String()> AccessibleText;

    virtual void Invalidate() {}
    // Raised when the control is clicked with the left button.
    virtual void Click() { DoNotify(OnClick, this); }
    // A press without the mouse (an assistive tool's action): whatever a
    // click with the mouse does.
    virtual void Press() { Click(); }

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override; // backend (the page's element takes the cursor)

    // The backend's own part of the control, opaque here (the desktop's
    // widget of a windowed control, the browser's element of any control).
    struct Native;
    Native* NativePart() const { return native_.get(); }
    struct NativeDeleter {
        void operator()(Native* native) const; // backend
    };

protected:
    // The kind of element made for the control when it gets a parent, and
    // the hook called once it is made (see TElementKind).
    virtual TElementKind ElementKind() const { return TElementKind::Box; }
    virtual void ElementCreated() {}
    // Called after the bounds changed from `old`.
    virtual void BoundsChanged(const TRect& /*old*/) {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void TextChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    // A parent's font or colour changed; children that follow it update.
    void ParentFontChanged();
    void ParentColorChanged();
    // The content an assistive tool reads changed other than by the caption.
    void AccessibleValueChanged();
    friend class TWinControl;

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    String caption_;
    TFont font_;
    bool parentFont_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    std::unique_ptr<Native, NativeDeleter> native_;

private:
    // ---- backend: how the backend shows the control's state ------------
    // Its part of a new control.
    static Native* MakeNative(TControl& control);
    // The control joined its parent (or left it, for none); called once
    // the parent's font and colour have been taken.
    void ShowParent();
    // The bounds, visibility, enabled state and font changed; called
    // before the control's own reaction (BoundsChanged, ...).
    void ShowBounds();
    void ShowVisible();
    void ShowEnabled();
    void ShowFont();
    // The parent's colour changed (a windowed control's background follows it).
    void ShowParentColor();

    // The assistive tool listening, or null.
    static AccessibilityObserver* Observer();
    TWinControl* parent_ = nullptr;
};

// A control without a window: it paints itself on its parent's surface, in
// creation order, under every windowed child of that parent.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    void Invalidate() override;
    // Paints at (0, 0) of the control on the parent's surface, which the
    // parent has translated and clipped, where the backend paints windowless
    // controls on their parent (the desktop); one that shows every control
    // in an element of its own never calls it.
    virtual void Paint(platform::Surface& /*surface*/) {}

protected:
    void BoundsChanged(const TRect& old) override;
    void VisibleChanged() override;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window system's handle of the control's window (backend).
    HWND Handle() const;
    // The live control whose window this is, or null (backend).
    static TWinControl* FromHandle(HWND handle);
    void Invalidate() override;                 // backend
    // Repaints the part of the control's surface where windowless children
    // lie (client coordinates; backend).
    void InvalidateRect(const TRect& rect);
    void SetParent(TWinControl* parent) override;

    // The place among the parent's windowed children in tab order; -1
    // without a parent. A negative order changes nothing.
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = true;
    bool Focused() const;                        // backend
    virtual void SetFocus();                     // backend
    // Lets go of the keyboard focus without handing it on: disabling a
    // focused control hands it to the next one, which a screen reader
    // would announce on the way to where the focus is going next (backend).
    void DropFocus();

    // The controls whose parent this is, in creation order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The windowed children that take the focus with Tab, in tab order.
    std::vector<TWinControl*> TabList() const;
    // The windowless child the left button went down on: it captures the
    // mouse until the button is released (null: none).
    TGraphicControl* PressedChild() const { return pressed_; }
    void SetPressedChild(TGraphicControl* child) { pressed_ = child; }

    // Every input event of the control's window comes here first; the
    // event says what the window system's own processing still does
    // (backend).
    virtual bool HandleEvent(platform::NativeEvent& event);
    // Set by TrackMouseEvent, cleared when its one leave notification is sent.
    bool trackLeave = false;

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;

protected:
    void FontChanged() override;
    void ColorChanged() override;
    // Gives the window system the parent's tab order of its windowed
    // children, and a child's TabStop (backend).
    void ApplyTabOrder();
    void ApplyTabStop();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    TGraphicControl* pressed_ = nullptr;
};
