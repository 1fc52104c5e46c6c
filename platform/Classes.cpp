/*
 * Keeps the ownership lists, the handler exception sink and the name tables that the rest of the
 * layer builds on. A component joins its owner's list when constructed and leaves it when
 * destroyed, so destroying an owner empties the list from its newest end. Stored properties arrive
 * through SetProperty, and the value helpers check a value's kind and report a mismatch through
 * the load context. The palette and the class registry are separate tables: filling one does not
 * fill the other.
 */
#include "platform/Classes.h"

#include <algorithm>
#include <map>

namespace {
std::function<void()>& HandlerExceptionSink()
{
    // Constructed on first use, because the application object, itself a global, installs its sink
    // before main runs. Finished before that object is, it also outlives it, so the object's
    // destructor can still clear it.
    static std::function<void()> sink;
    return sink;
}
} // namespace

void SetHandlerExceptionSink(std::function<void()> sink)
{
    HandlerExceptionSink() = std::move(sink);
}

void InvokeHandler(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        // With no sink installed the exception is dropped rather than
        // unwinding through Qt's event delivery.
        if (HandlerExceptionSink())
            HandlerExceptionSink()();
    }
}

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // The parts of derived classes are gone by now, so a class whose owned components still need
    // them calls DestroyComponents in its own destructor.
    DestroyComponents();
    LeaveOwner();
}

void TComponent::LeaveOwner()
{
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // A second call then does nothing, so a derived destructor may leave early and ~TComponent
        // can still call this.
        owner_ = nullptr;
    }
}

TComponent* TComponent::FindComponent(const String& name) const
{
    for (TComponent* c : components_)
        if (c->Name == name)
            return c;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // The list is read afresh each time, since deleting one component can take others out of it
    // too.
    while (!components_.empty()) {
        TComponent* newest = components_.back();
        delete newest; // its destructor removes it from components_
    }
}

void TComponent::SetProperty(const core::DfmProperty& p, LoadContext& ctx)
{
    if (p.name == "Tag") {
        Tag = platform::IntValue(p, ctx);
        return;
    }
    ctx.Fail(p.line, "unknown property '" + p.name + "' of " + Name);
}

namespace platform {

int IntValue(const DfmProperty& p, LoadContext& ctx)
{
    if (p.value.kind != DfmValue::Kind::Integer || p.value.integer < INT32_MIN || p.value.integer > INT32_MAX)
        ctx.Fail(p.line, "property '" + p.name + "' needs a 32-bit integer");
    // Fail does not return, so the value fits here: 2147483647 passes, 2147483648 has already
    // thrown.
    return static_cast<int>(p.value.integer);
}

bool BoolValue(const DfmProperty& p, LoadContext& ctx)
{
    if (p.value.kind == DfmValue::Kind::Identifier) {
        if (p.value.text == "True") return true;
        if (p.value.text == "False") return false;
    }
    ctx.Fail(p.line, "property '" + p.name + "' needs True or False");
}

String StringValue(const DfmProperty& p, LoadContext& ctx)
{
    if (p.value.kind != DfmValue::Kind::String)
        ctx.Fail(p.line, "property '" + p.name + "' needs a string");
    return p.value.text;
}

TColor ColorValue(const DfmProperty& p, LoadContext& ctx)
{
    if (p.value.kind == DfmValue::Kind::Integer)
        return static_cast<TColor>(p.value.integer);
    static const std::map<String, TColor> colors = {
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clRed", clRed},
        {"clWhite", clWhite}, {"clTeal", RGB(0, 128, 128)}, {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace}, {"clWindow", clWindow},
    };
    // IdentValue rejects strings and other kinds first, so only an identifier is looked up, in the
    // case it is written in.
    const auto it = colors.find(IdentValue(p, ctx));
    if (it == colors.end())
        ctx.Fail(p.line, "unknown colour '" + p.value.text + "'");
    return it->second;
}

String IdentValue(const DfmProperty& p, LoadContext& ctx)
{
    if (p.value.kind != DfmValue::Kind::Identifier)
        ctx.Fail(p.line, "property '" + p.name + "' needs an identifier");
    return p.value.text;
}

} // namespace platform

namespace {
std::map<String, std::vector<String>>& Palette()
{
    static std::map<String, std::vector<String>> palette;
    return palette;
}
} // namespace

void RegisterComponents(const String& page, std::initializer_list<const char*> classNames)
{
    auto& list = Palette()[page];
    for (const char* name : classNames)
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.emplace_back(name);
}

const std::vector<String>* PaletteClasses(const String& page)
{
    const auto it = Palette().find(page);
    // Looked up with find, so asking for an unknown page adds no empty one.
    return it == Palette().end() ? nullptr : &it->second;
}

namespace {
std::map<String, ComponentFactory>& Registry()
{
    static std::map<String, ComponentFactory> registry;
    return registry;
}
} // namespace

void RegisterComponentClass(const String& className, ComponentFactory factory)
{
    // A later registration under the same name replaces the earlier factory.
    Registry()[className] = std::move(factory);
}

const ComponentFactory* FindComponentClass(const String& className)
{
    const auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : &it->second;
}
