// The control tree the program includes: TControl is declared here for
// every backend; each backend declares the windowless TGraphicControl and
// the windowed TWinControl, and keeps its own part of a control behind
// TControl::Native.
#pragma once

#include "core/Types.h"
#include "platform/Classes.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Windows.h"

#include <functional>
#include <memory>

class TControl;
class TWinControl;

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
    void Loaded() override;

    // The backend's own part of the control, opaque here (the browser's
    // element; empty on the desktop, whose windowed controls hold their
    // widget themselves).
    struct Native;
    Native* NativePart() const { return native_.get(); }

protected:
    // The kind of element made for the control when it gets a parent, and
    // the hook called once it is made (see TElementKind).
    virtual TElementKind ElementKind() const { return TElementKind::Box; }
    virtual void ElementCreated() {}
    // Called after the bounds changed from `old`.
    virtual void BoundsChanged(const TRect& /*old*/) {}
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    virtual void TextChanged();
    virtual void FontChanged();
    virtual void ColorChanged();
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
    std::unique_ptr<Native> native_;

private:
    // The assistive tool listening, or null.
    static AccessibilityObserver* Observer();
    TWinControl* parent_ = nullptr;
};

#if defined(KVARLET_WEB)
#include "platform/web/Controls.h"
#else
#include "platform/qt/Controls.h"
#endif
