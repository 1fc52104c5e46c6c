// Objects, events, component ownership and the registry of component
// classes. No Qt: a component owns the components created with it and
// destroys them newest first (QObject destroys children oldest first), and
// a handler's exception is caught where the handler is called.
#pragma once

#include "core/DfmParser.h"
#include "core/SysUtils.h"
#include "core/Types.h"

#include <functional>
#include <initializer_list>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

// A bound handler: the form's method together with the form. Unassigned
// events are empty and simply not called.
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TComponent;

// What the form loader gives a component while it applies stored
// properties: handler lookup by name on the form being read, and errors
// that name the description and line.
class LoadContext {
public:
    explicit LoadContext(String source) : source_(std::move(source)) {}
    virtual ~LoadContext() = default;
    virtual TNotifyEvent NotifyHandler(const core::DfmProperty& p) = 0;
    virtual TCloseEvent CloseHandler(const core::DfmProperty& p) = 0;
    // Throws EReadError "<description>, line N: <problem>".
    [[noreturn]] void Fail(int line, const String& problem) const
    {
        throw EReadError(source_ + ", line " + std::to_string(line) + ": " + problem);
    }

private:
    String source_;
};

// Owns other components: destroys them, newest first, when it is destroyed.
// A component destroyed on its own leaves its owner's list at once, so
// nothing is destroyed twice.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    // The owned component of this name, or null.
    TComponent* FindComponent(const String& name) const;

    String Name;
    int Tag = 0;

    // Applies one stored property; unknown names are the loader's error.
    virtual void SetProperty(const core::DfmProperty& p, LoadContext& ctx);
    // Called once every stored property of the form has been applied.
    virtual void Loaded() { loading_ = false; }
    // While its stored properties are applied, a component defers work
    // that depends on all of them (a label's auto-size).
    void BeginLoading() { loading_ = true; }
    bool Loading() const { return loading_; }

protected:
    // Destroys the owned components now (newest first).
    void DestroyComponents();
    // Leaves the owner's list before the rest of the destruction, so that
    // nothing the destruction sets off finds this component by name.
    void LeaveOwner();

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    bool loading_ = false;
};

// The designer's component palette: page name to class names. Only a
// form designer reads it; the running program never does.
void RegisterComponents(const String& page, std::initializer_list<const char*> classNames);
const std::vector<String>* PaletteClasses(const String& page);

// Helpers for SetProperty implementations.
namespace platform {
using core::DfmProperty;
using core::DfmValue;
int IntValue(const DfmProperty& p, LoadContext& ctx);
bool BoolValue(const DfmProperty& p, LoadContext& ctx);
String StringValue(const DfmProperty& p, LoadContext& ctx);
String IdentValue(const DfmProperty& p, LoadContext& ctx);
// An integer or one of the named colours (clBlack, clWindowText, ...).
TColor ColorValue(const DfmProperty& p, LoadContext& ctx);
} // namespace platform

// Runs a program handler. An exception escaping it goes to the handler
// exception sink and the caller goes on: the one place where handler
// exceptions are caught, so none crosses Qt's frames.
void InvokeHandler(const std::function<void()>& call);
// Called inside the catch block with the exception being handled. The
// application object installs its exception box here; the layer below it
// need not know the application.
void SetHandlerExceptionSink(std::function<void()> sink);

inline void DoNotify(const TNotifyEvent& event, TObject* sender)
{
    if (event)
        InvokeHandler([&] { event(sender); });
}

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
