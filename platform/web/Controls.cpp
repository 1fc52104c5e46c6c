#include "platform/web/Controls.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// The live windowed controls by their element, for the page's events; an
// event for a control that is gone finds nothing.
std::map<web::Element, TControl*>& liveControls()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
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

// The controls whose pictures changed since they were last shown.
std::set<TControl::Native*>& picturesToShow()
{
    static std::set<TControl::Native*> natives;
    return natives;
}

} // namespace

void ShowPictureLater(TControl& control, const TRect& area, void (*show)(TControl&, const TRect&))
{
    TControl::Native& n = *control.NativePart();
    n.toShowArea = n.toShow ? Unite(n.toShowArea, area) : area;
    n.toShow = &control;
    n.show = show;
    if (picturesToShow().empty())
        web::ShowPicturesSoon();
    picturesToShow().insert(&n);
}

void ShowChangedPictures()
{
    const std::set<TControl::Native*> natives = std::move(picturesToShow());
    picturesToShow().clear();
    for (TControl::Native* n : natives) {
        // (A picture shown at a new size goes whole: ShowOnCanvas sees to it.)
        if (TControl* control = std::exchange(n->toShow, nullptr))
            n->show(*control, n->toShowArea);
    }
}

void ShowChanges()
{
    FlushCanvasChanges();
    ShowChangedPictures();
}

extern "C" EMSCRIPTEN_KEEPALIVE void kv_show_pictures() { ShowChangedPictures(); }

// ---- TControl --------------------------------------------------------------

TControl::Native* TControl::MakeNative(TControl&)
{
    return new Native;
}

// The element goes with the control's part.
void TControl::NativeDeleter::operator()(Native* native) const
{
    picturesToShow().erase(native);
    if (native->element) {
        liveControls().erase(native->element);
        web::Destroy(native->element);
    }
    delete native;
}

void TControl::ShowParent()
{
    if (!parent_ || native_->element || !parent_->native_->element)
        return;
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

void TControl::ShowBounds() { ApplyBounds(*this); }

void TControl::ShowVisible()
{
    if (native_->element)
        web::SetVisible(native_->element, visible_);
}

void TControl::ShowEnabled()
{
    if (native_->element)
        web::SetEnabled(native_->element, enabled_);
}

void TControl::ShowFont() { ApplyFont(*this); }

// Every control paints its own element's background.
void TControl::ShowParentColor() {}

void ForEachShownControl(const std::function<void(TControl*)>& visit)
{
    for (const auto& [element, control] : liveControls())
        visit(control);
}

void ApplyFont(TControl& control)
{
    const TFont& font = *control.Font();
    if (const web::Element e = ElementOf(&control))
        web::SetFont(e, font.Family(), font.PixelSize(), font.Style().Bold, font.Style().Italic, ToCss(font.Color()));
}

void TControl::Loaded()
{
    TComponent::Loaded();
    if (native_->element)
        web::SetCursor(native_->element, Cursor == crHandPoint);
}

// ---- TWinControl -----------------------------------------------------------

HWND TWinControl::Handle() const { return const_cast<TWinControl*>(this); }

TWinControl* TWinControl::FromHandle(HWND handle)
{
    // A handle is compared with the control's address and never dereferenced, so an unknown one
    // gives null. A control without an element is not found, nor is a windowless one.
    for (const auto& [element, control] : liveControls())
        if (control == handle)
            return dynamic_cast<TWinControl*>(control);
    return nullptr;
}

// A windowed control's element shows what changes by itself; one that
// paints itself (TCustomControl) repaints in its own Invalidate.
void TWinControl::Invalidate() {}

// Windowless children are elements of their own, which the page repaints:
// nothing of theirs is painted on their parent.
void TWinControl::InvalidateRect(const TRect& /*rect*/) {}

void TWinControl::ApplyTabOrder()
{
    // The keyboard follows the page's order: the windowed children that
    // take the focus go to the end of their parent in tab order.
    for (TWinControl* c : TabList())
        if (c->native_->element)
            web::AppendAgain(c->native_->element);
}

// The page's order is TabList's, which leaves out the controls without TabStop.
void TWinControl::ApplyTabStop() {}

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

bool TWinControl::HandleEvent(platform::NativeEvent& event)
{
    if (event.kind == peClick)
        Click();
    return true;
}

// The page's events: one entry, so every handler's drawing is shown together.
extern "C" EMSCRIPTEN_KEEPALIVE void kv_page_event(int element, int kind, int x, int y)
{
    const auto it = liveControls().find(element);
    if (it != liveControls().end()) {
        TControl* control = it->second;
        if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
            platform::NativeEvent event(kind, x, y);
            InvokeHandler([&] { windowed->HandleEvent(event); });
        }
        else if ((kind == peClick || kind == peCanvasClick) && control->Enabled())
            control->Click();
    }
    ShowChanges();
}
