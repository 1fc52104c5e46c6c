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

web::Kind ToKind(TElementKind kind)
{
    switch (kind) {
    case TElementKind::Text: return web::Kind::Text;
    case TElementKind::Button: return web::Kind::Button;
    case TElementKind::Range: return web::Kind::Range;
    case TElementKind::Canvas: return web::Kind::Canvas;
    case TElementKind::Box: break;
    }
    return web::Kind::Box;
}

void ApplyBounds(TControl& control)
{
    if (const web::Element e = ElementOf(&control))
        web::SetBounds(e, control.Left(), control.Top(), control.Width(), control.Height());
}

// Windowed controls stack above every windowless sibling.
constexpr int WindowedLayer = 10000;

} // namespace

// ---- TControl --------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), native_(std::make_unique<Native>())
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
    if (native_->element) {
        liveControls().erase(native_->element);
        web::Destroy(native_->element);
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
    ApplyBounds(*this);
    BoundsChanged(old);
}

void TControl::VisibleChanged()
{
    if (native_->element)
        web::SetVisible(native_->element, visible_);
}

void TControl::EnabledChanged()
{
    if (native_->element)
        web::SetEnabled(native_->element, enabled_);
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
    if (!native_->element && parent_->native_->element) {
        native_->element = web::Create(ToKind(ElementKind()), parent_->native_->element);
        const bool windowed = dynamic_cast<TWinControl*>(this) != nullptr;
        web::SetLayer(native_->element, (windowed ? WindowedLayer : 0) + static_cast<int>(parent_->controls_.size()));
        web::SetVisible(native_->element, visible_);
        ApplyBounds(*this);
        ApplyFont(*this);
        web::SetEnabled(native_->element, enabled_);
        liveControls()[native_->element] = this;
        ElementCreated();
    }
}

void ApplyFont(TControl& control)
{
    const TFont& font = *control.Font();
    if (const web::Element e = ElementOf(&control))
        web::SetFont(e, font.Family(), font.PixelSize(), font.Style().Bold, font.Style().Italic, ToCss(font.Color()));
}

void TControl::TextChanged() {}
void TControl::FontChanged() { ApplyFont(*this); }
void TControl::ColorChanged() {}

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
    if (native_->element)
        web::SetCursor(native_->element, Cursor == crHandPoint);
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
        if (c->native_->element)
            web::AppendAgain(c->native_->element);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    ApplyTabOrder();
}

bool TWinControl::Focused() const { return native_->element && web::HasFocus(native_->element); }

void TWinControl::SetFocus()
{
    if (native_->element)
        web::Focus(native_->element);
}

void TWinControl::DropFocus()
{
    if (Focused())
        web::Blur(native_->element);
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
