// What a control does alike on every backend: its state, the control tree,
// the tab order and the notifications an assistive tool hears of. How the
// backend shows each change is its own (the TControl::Show... functions).
#include "platform/Controls.h"

#include <algorithm>

namespace {

// Not owned here; null while nobody listens, so each call through it is guarded.
AccessibilityObserver* g_accessibility = nullptr;

template <class T> void Erase(std::vector<T*>& list, const void* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

void SetAccessibilityObserver(AccessibilityObserver* observer)
{
    g_accessibility = observer;
}

AccessibilityObserver* TControl::Observer()
{
    return g_accessibility;
}

// ---- TControl --------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), native_(MakeNative(*this))
{
    // A change made to the font directly ends its following of the parent; ParentFontChanged takes
    // this handler off while it copies the parent's font.
    font_.OnChange = [this] {
        parentFont_ = false;
        ShowFont();
        FontChanged();
    };
}

TControl::~TControl()
{
    font_.OnChange = nullptr;
    if (g_accessibility)
        g_accessibility->ControlDestroyed(this);
    if (parent_) {
        if (parent_->pressed_ == this)
            parent_->pressed_ = nullptr;
        Erase(parent_->controls_, this);
        if (Visible() && dynamic_cast<TGraphicControl*>(this))
            parent_->InvalidateRect(BoundsRect());
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // BoundsRect is computed from the fields, so the old rectangle must be taken before they are
    // overwritten; a windowless control repaints the area it left from it.
    const TRect old = BoundsRect();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ShowBounds();
    BoundsChanged(old);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    ShowVisible();
    VisibleChanged();
    if (g_accessibility)
        g_accessibility->StateChanged(this);
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    ShowEnabled();
    EnabledChanged();
    if (g_accessibility)
        g_accessibility->StateChanged(this);
}

void TControl::SetCaption(const String& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    TextChanged();
    if (g_accessibility)
        g_accessibility->CaptionChanged(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_) {
        if (dynamic_cast<TGraphicControl*>(this) && visible_)
            parent_->InvalidateRect(BoundsRect());
        // The old parent must not go on holding the mouse capture for a child that has left it.
        if (parent_->pressed_ == this)
            parent_->pressed_ = nullptr;
        Erase(parent_->controls_, this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        ParentFontChanged();
        ParentColorChanged();
    }
    ShowParent();
}

void TControl::ParentFontChanged()
{
    if (!parent_ || !parentFont_)
        return;
    // Taking the parent's font is no change of the control's own.
    auto keep = std::move(font_.OnChange);
    font_.Assign(*parent_->Font());
    font_.OnChange = std::move(keep);
    // With the handler off during the copy, showing the font and passing it on to children has to
    // be done here.
    ShowFont();
    FontChanged();
}

void TControl::ParentColorChanged()
{
    if (!parent_ || !parentColor_)
        return;
    color_ = parent_->Color();
    ColorChanged();
}

void TControl::SetColor(TColor color)
{
    // Cleared before the comparison: setting even the colour already in use makes it the control's
    // own, and later changes of the parent's colour pass it by.
    parentColor_ = false;
    if (color == color_)
        return;
    color_ = color;
    ColorChanged();
}

void TControl::AccessibleValueChanged()
{
    if (g_accessibility)
        g_accessibility->ValueChanged(this);
}

// ---- TGraphicControl -------------------------------------------------------

void TGraphicControl::Invalidate()
{
    if (Parent() && Visible())
        Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::BoundsChanged(const TRect& old)
{
    if (Parent() && Visible()) {
        Parent()->InvalidateRect(old);
        Parent()->InvalidateRect(BoundsRect());
    }
}

void TGraphicControl::VisibleChanged()
{
    // Invalidate tests Visible and would do nothing for a control just hidden, so the parent's
    // area is repainted directly for both hiding and showing.
    if (Parent())
        Parent()->InvalidateRect(BoundsRect());
}

// ---- TWinControl -----------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Each SetParent(nullptr) takes the child off controls_, which ends the loop; being virtual, it
// also takes a windowed child off tabList_.
TWinControl::~TWinControl()
{
    // Children still alive lose this parent before its window goes, so the
    // window system never destroys a window that a component owns.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    if (Parent())
        Erase(Parent()->tabList_, this);
    // The base class owns native_ and would free it only after this class's lists are gone;
    // freeing it here keeps them alive until the window is destroyed.
    native_.reset();
}

void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == Parent())
        return;
    // TControl::SetParent replaces the parent, so the old one's tab list must be cleared first. A
    // new parent gets the control at the end of its tab order.
    if (Parent())
        Erase(Parent()->tabList_, this);
    if (parent)
        parent->tabList_.push_back(this);
    TControl::SetParent(parent);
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
    Erase(tabs, this);
    // The control is already out of the list, so the order counts among the others: with A, B, C,
    // moving A to 1 gives B, A, C. An order past the end puts it last.
    tabs.insert(tabs.begin() + std::min<size_t>(static_cast<size_t>(order), tabs.size()), this);
    Parent()->ApplyTabOrder();
}

std::vector<TWinControl*> TWinControl::TabList() const
{
    std::vector<TWinControl*> result;
    for (TWinControl* c : tabList_)
        if (c->TabStop)
            result.push_back(c);
    return result;
}

void TWinControl::FontChanged()
{
    // A child that takes the font runs its own FontChanged, so the change travels down the tree
    // and stops at a child with a font of its own.
    for (TControl* child : controls_)
        child->ParentFontChanged();
    Invalidate();
}

void TWinControl::ColorChanged()
{
    for (TControl* child : controls_) {
        child->ParentColorChanged();
        // Runs for each child, also one that keeps its own colour.
        child->ShowParentColor();
    }
    Invalidate();
}

void TWinControl::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "TabOrder") SetTabOrder(platform::IntValue(p, ctx));
    else if (p.name == "TabStop") {
        TabStop = platform::BoolValue(p, ctx);
        ApplyTabStop();
    } else TControl::SetProperty(p, ctx);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    ApplyTabOrder();
}
