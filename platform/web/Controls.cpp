#include "platform/Controls.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <map>

namespace {

// The live windowed controls by their element, for the page's events; an
// event for a control that is gone finds nothing.
std::map<web::Element, TControl*>& liveControls()
{
    static std::map<web::Element, TControl*> controls;
    return controls;
}

// Windowed controls stack above every windowless sibling.
constexpr int WindowedLayer = 10000;

} // namespace

// ---- TControl --------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    font_.OnChange = [this] {
        parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl()
{
    if (AccessibilityObserver* observer = Observer())
        observer->ControlDestroyed(this);
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    if (element_) {
        liveControls().erase(element_);
        web::Destroy(element_);
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBounds();
    BoundsChanged();
}

void TControl::ApplyBounds()
{
    if (element_)
        web::SetBounds(element_, left_, top_, width_, height_);
}

void TControl::VisibleChanged()
{
    if (element_)
        web::SetVisible(element_, visible_);
}

void TControl::EnabledChanged()
{
    if (element_)
        web::SetEnabled(element_, enabled_);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (!parent_)
        return;
    parent_->controls_.push_back(this);
    if (parentFont_)
        font_.Assign(*parent_->Font()), parentFont_ = true;
    if (parentColor_)
        color_ = parent_->Color();
    if (!element_ && parent_->element_) {
        element_ = web::Create(ElementKind(), parent_->element_);
        const bool windowed = dynamic_cast<TWinControl*>(this) != nullptr;
        web::SetLayer(element_, (windowed ? WindowedLayer : 0) + static_cast<int>(parent_->controls_.size()));
        web::SetVisible(element_, visible_);
        ApplyBounds();
        ApplyFont();
        web::SetEnabled(element_, enabled_);
        liveControls()[element_] = this;
        ElementCreated();
    }
}

void TControl::ApplyFont()
{
    if (element_)
        web::SetFont(element_, font_.Family(), font_.PixelSize(), font_.Style().Bold, font_.Style().Italic,
                     ToCss(font_.Color()));
}

void TControl::SetColor(TColor color)
{
    parentColor_ = false;
    if (color == color_)
        return;
    color_ = color;
    ColorChanged();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->controls_)
            c->ParentColorChanged();
}

void TControl::ParentFontChanged()
{
    if (parentFont_ && parent_) {
        font_.Assign(*parent_->Font());
        parentFont_ = true;
    }
}

void TControl::ParentColorChanged()
{
    if (parentColor_ && parent_ && color_ != parent_->Color()) {
        color_ = parent_->Color();
        ColorChanged();
    }
}

void TControl::Loaded()
{
    TComponent::Loaded();
    if (element_)
        web::SetCursor(element_, Cursor == crHandPoint);
}

// ---- TWinControl -----------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // The owned components go first, while this control still stands.
    DestroyComponents();
    for (TControl* c : std::vector<TControl*>(controls_))
        c->parent_ = nullptr;
}

TWinControl* TWinControl::FromHandle(HWND handle)
{
    for (const auto& [element, control] : liveControls())
        if (control == handle)
            return dynamic_cast<TWinControl*>(control);
    return nullptr;
}

void TWinControl::SetParent(TWinControl* parent)
{
    TControl::SetParent(parent);
    if (parent && TabStop && std::find(parent->tabList_.begin(), parent->tabList_.end(), this) == parent->tabList_.end())
        parent->tabList_.push_back(this);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    tabOrder_ = order;
    if (!Parent())
        return;
    auto& list = Parent()->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

std::vector<TWinControl*> TWinControl::TabList() const
{
    std::vector<TWinControl*> result;
    for (TWinControl* c : tabList_)
        if (c->TabStop)
            result.push_back(c);
    return result;
}

void TWinControl::ApplyTabOrder()
{
    // The keyboard follows the page's order: the windowed children go to
    // the end of their parent in tab order.
    for (TWinControl* c : tabList_)
        if (c->element_)
            web::AppendAgain(c->element_);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    ApplyTabOrder();
}

bool TWinControl::Focused() const { return element_ && web::HasFocus(element_); }

void TWinControl::SetFocus()
{
    if (element_)
        web::Focus(element_);
}

void TWinControl::DropFocus()
{
    if (Focused())
        web::Blur(element_);
}

void TWinControl::PageEvent(int kind, int /*x*/, int /*y*/)
{
    if (kind == peClick)
        Click();
}

void TWinControl::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "TabOrder") SetTabOrder(platform::IntValue(p, ctx));
    else if (p.name == "TabStop") TabStop = platform::BoolValue(p, ctx);
    else TControl::SetProperty(p, ctx);
}

// The page's events: one entry, so every handler's drawing is shown together.
extern "C" EMSCRIPTEN_KEEPALIVE void kv_page_event(int element, int kind, int x, int y)
{
    const auto it = liveControls().find(element);
    if (it != liveControls().end()) {
        TControl* control = it->second;
        if (auto* windowed = dynamic_cast<TWinControl*>(control))
            InvokeHandler([&] { windowed->PageEvent(kind, x, y); });
        else if ((kind == peClick || kind == peCanvasClick) && control->Enabled())
            control->Click();
    }
    FlushCanvasChanges();
}
