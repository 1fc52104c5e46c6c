/*
 * Builds a form from its text description. The text is parsed into a tree, then the reader walks
 * it depth first: it creates each component through the class registry, parents it, stores it in
 * the form's field of that name and applies its properties before going on to its children. Only
 * when the whole tree stands are the components told that loading is over. A mismatch between
 * description and program ends the reading with an EReadError. The stored descriptions can also be
 * measured without building a form.
 */
#include "platform/FormLoader.h"

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/ResourceStore.h"
#include "platform/StdCtrls.h"

#include <algorithm>

// Serves one reading and passes itself as the context to each SetProperty call. It keeps a
// reference to the bindings, which must outlive it.
class FormReader : public LoadContext {
public:
    FormReader(TWinControl* form, const String& source, const FormBindings& bindings)
        : LoadContext(source), form_(form), bindings_(bindings) {}

    void Read(const core::DfmObject& root)
    {
        if (root.className != bindings_.ClassName())
            Fail(root.line, "the description is of class " + root.className + ", not " + bindings_.ClassName());
        form_->Name = root.name;
        form_->BeginLoading();
        // The form's own properties come before its children, so that these inherit its final font
        // and colour when they are parented.
        for (const auto& p : root.properties)
            form_->SetProperty(p, *this);
        for (const auto& child : root.children)
            Create(child, form_);
        // Nested components are owned by the form too, so this flat loop reaches them at any
        // depth, in the order of creation. The form comes last, when its components are ready.
        for (int i = 0; i < form_->ComponentCount(); ++i)
            form_->Components(i)->Loaded();
        form_->Loaded();
    }

    TNotifyEvent NotifyHandler(const core::DfmProperty& p) override
    {
        const auto it = bindings_.notify_.find(HandlerName(p));
        // A handler name the form does not know stops the loading; the event is not left silently
        // unassigned.
        if (it == bindings_.notify_.end())
            Fail(p.line, "the form has no handler '" + p.value.text + "' for " + p.name);
        return it->second;
    }

    TCloseEvent CloseHandler(const core::DfmProperty& p) override
    {
        const auto it = bindings_.close_.find(HandlerName(p));
        if (it == bindings_.close_.end())
            Fail(p.line, "the form has no close handler '" + p.value.text + "' for " + p.name);
        return it->second;
    }

private:
    const String& HandlerName(const core::DfmProperty& p)
    {
        if (p.value.kind != core::DfmValue::Kind::Identifier)
            Fail(p.line, "event " + p.name + " needs a handler name");
        return p.value.text;
    }

    void Create(const core::DfmObject& obj, TWinControl* parent)
    {
        const ComponentFactory* factory = FindComponentClass(obj.className);
        if (!factory)
            Fail(obj.line, "unknown class " + obj.className);
        // The owner is the form however deep the component sits, while the parent is the container
        // around it. If a later step fails, the component is therefore still destroyed with the
        // form.
        TComponent* component = (*factory)(form_);
        component->Name = obj.name;
        component->BeginLoading();
        auto* control = dynamic_cast<TControl*>(component);
        // Parented before its properties are read, since TabOrder has no effect without a parent
        // and ParentFont needs one to copy from. A component that is not a control has no parent.
        if (control)
            control->SetParent(parent);
        const auto field = bindings_.fields_.find(obj.name);
        if (field == bindings_.fields_.end())
            Fail(obj.line, "the form has no field " + obj.name);
        try {
            field->second(component);
        } catch (const EReadError& e) {
            // Thrown again so that the message names the description and the line of the object.
            Fail(obj.line, e.Message);
        }
        for (const auto& p : obj.properties)
            component->SetProperty(p, *this);
        for (const auto& child : obj.children) {
            auto* container = dynamic_cast<TWinControl*>(component);
            // Tested for each child, so a component that cannot hold controls is an error only if
            // the description gives it children.
            if (!container)
                Fail(child.line, obj.name + " cannot hold controls");
            Create(child, container);
        }
    }

    TWinControl* form_;
    const FormBindings& bindings_;
};

namespace {

// The layer's own classes; a program's own control registers itself.
void RegisterLayerClasses()
{
    // The initialiser of a local static runs once, so the classes are registered at the first
    // reading and later ones skip it.
    static const bool once = [] {
        RegisterClassOf<TLabel>("TLabel");
        RegisterClassOf<TButton>("TButton");
        RegisterClassOf<TImage>("TImage");
        RegisterClassOf<TShape>("TShape");
        RegisterClassOf<TTimer>("TTimer");
        RegisterClassOf<TTrackBar>("TTrackBar");
        return true;
    }();
    (void)once;
}

} // namespace

void ReadFormText(TWinControl* form, std::string_view text, const String& source, const FormBindings& bindings)
{
    RegisterLayerClasses();
    // The whole text is parsed before the form is touched, so a syntax error leaves the form as it
    // was.
    const core::DfmObject root = core::ParseDfm(text, source);
    FormReader(form, source, bindings).Read(root);
}

void ReadFormResource(TWinControl* form, const String& resourceName, const FormBindings& bindings)
{
    const std::optional<std::string> text = platform::ResourceText("forms/" + resourceName);
    if (!text)
        throw EReadError("Resource " + resourceName + " not found");
    // The resource name also serves as the source named in error messages.
    ReadFormText(form, *text, resourceName, bindings);
}

std::pair<int, int> RoomForHostedForms()
{
    int width = 0;
    int height = 0;
    for (const std::string& name : platform::ResourceNames("forms")) {
        const std::string text = platform::ResourceText("forms/" + name).value_or(std::string());
        core::DfmObject root;
        try {
            root = core::ParseDfm(text, name);
        } catch (const Exception&) {
            continue; // reported when the form is built
        }
        // A size the description does not give, or does not give as an integer, counts as 0 and
        // cannot enlarge the result.
        int w = 0, h = 0;
        bool borderless = false, maximised = false;
        for (const core::DfmProperty& p : root.properties) {
            if (p.name == "ClientWidth" && p.value.kind == core::DfmValue::Kind::Integer)
                w = static_cast<int>(p.value.integer);
            else if (p.name == "ClientHeight" && p.value.kind == core::DfmValue::Kind::Integer)
                h = static_cast<int>(p.value.integer);
            else if (p.name == "BorderStyle")
                borderless = p.value.text == "bsNone";
            else if (p.name == "WindowState")
                maximised = p.value.text == "wsMaximized";
        }
        // A form that is both borderless and maximised is left out; one that is only borderless or
        // only maximised still counts.
        if (!(borderless && maximised)) {
            // Width and height are raised separately: forms of 400 by 300 and 200 by 500 give 400
            // by 500, which holds either. With no form to measure the result is 0 by 0.
            width = std::max(width, w);
            height = std::max(height, h);
        }
    }
    return {width, height};
}
