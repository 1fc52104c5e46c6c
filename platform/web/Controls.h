// The control tree in the browser: every control is one element of the
// page, placed in its parent's element at its own bounds. Windowless
// controls are stacked in creation order under their parent's windowed
// ones, as the program expects of them.
// Included by platform/Controls.h, after what every backend shares.
#pragma once

#include "core/Types.h"
#include "platform/Classes.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Windows.h"
#include "platform/web/Dom.h"

#include <functional>
#include <vector>

class TControl;
class TWinControl;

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

    String AccessibleName;
    String AccessibleDescription;
    TAccessibleRole AccessibleRole = arDefault;
    std::function<String()> AccessibleText;

    virtual void Invalidate() {}
    virtual void Click() { DoNotify(OnClick, this); }
    virtual void Press() { Click(); }

    // The element that shows the control; 0 until it has a parent.
    web::Element Element() const { return element_; }

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;

protected:
    // The element this kind of control is made of, made when it gets a parent.
    virtual web::Kind ElementKind() const { return web::Kind::Box; }
    virtual void ElementCreated() {}
    virtual void BoundsChanged() {}
    virtual void TextChanged() {}
    virtual void FontChanged() { ApplyFont(); }
    virtual void ColorChanged() {}
    // Shows or hides the element; an override calls it first.
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    void ApplyFont();
    void ApplyBounds();
    void ParentFontChanged();
    void ParentColorChanged();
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
    web::Element element_ = 0;

private:
    // The assistive tool listening, or null.
    static AccessibilityObserver* Observer();
    TWinControl* parent_ = nullptr;
};

// A control without a window of its own: an element stacked in creation
// order under every windowed sibling.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND Handle() const { return const_cast<TWinControl*>(this); }
    static TWinControl* FromHandle(HWND handle);
    void SetParent(TWinControl* parent) override;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = true;
    bool Focused() const;
    virtual void SetFocus();
    void DropFocus();

    const std::vector<TControl*>& Controls() const { return controls_; }
    // The windowed children able to take the focus, in tab order.
    std::vector<TWinControl*> TabList() const;

    // Set by TrackMouseEvent, cleared when its one leave notification is sent.
    bool trackLeave = false;
    // A pointer or control event from the page (see Dom.cpp).
    virtual void PageEvent(int kind, int x, int y);

    void SetProperty(const core::DfmProperty& p, LoadContext& ctx) override;
    void Loaded() override;

protected:
    void ApplyTabOrder();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    int tabOrder_ = -1;
};

// Page event kinds, as Dom.cpp sends them.
enum PageEventKind { peClick = 1, peInput = 2, peMouseMove = 3, peMouseDown = 4, peMouseUp = 5, peMouseLeave = 6, peFocus = 7,
                     // a canvas's click, after its press and release were sent
                     peCanvasClick = 8 };
