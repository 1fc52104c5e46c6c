#include "platform/Controls.h"

#include <algorithm>

// ---- TControl --------------------------------------------------------------

// The desktop keeps nothing of its own in a control: a windowed control
// holds its widget itself.
struct TControl::Native {};

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    font_.OnChange = [this] {
        parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl()
{
    font_.OnChange = nullptr;
    if (AccessibilityObserver* observer = Observer())
        observer->ControlDestroyed(this);
    if (parent_) {
        if (parent_->pressed_ == this)
            parent_->pressed_ = nullptr;
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (Visible() && dynamic_cast<TGraphicControl*>(this))
            parent_->InvalidateRect(BoundsRect());
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const TRect old = BoundsRect();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(old);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_) {
        if (dynamic_cast<TGraphicControl*>(this) && visible_)
            parent_->InvalidateRect(BoundsRect());
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        ParentFontChanged();
        ParentColorChanged();
    }
}

void TControl::ParentFontChanged()
{
    if (!parent_ || !parentFont_)
        return;
    auto keep = std::move(font_.OnChange);
    font_.Assign(*parent_->Font());
    font_.OnChange = std::move(keep);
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
    parentColor_ = false;
    if (color == color_)
        return;
    color_ = color;
    ColorChanged();
}

void TControl::VisibleChanged() {}
void TControl::EnabledChanged() {}
void TControl::TextChanged() { Invalidate(); }
void TControl::FontChanged() { Invalidate(); }
void TControl::ColorChanged() { Invalidate(); }
void TControl::Loaded() { TComponent::Loaded(); }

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
    if (Parent())
        Parent()->InvalidateRect(BoundsRect());
}
