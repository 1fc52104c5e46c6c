// Builds a form (any top-level windowed control) from its form
// description: creates each stored object by class name, binds it to the
// form's field of that name, binds handlers by name and applies the stored
// properties in their stored order. Qt's own .ui loading is not used: the
// descriptions are the component library's text form.
#pragma once

#include "platform/Classes.h"

#include <map>
#include <string_view>
#include <utility>

class TWinControl;

// What a form publishes to its description: fields and handlers by name.
class FormBindings {
public:
    explicit FormBindings(String className) : className_(std::move(className)) {}

    template <class T> FormBindings& Field(const String& name, T*& member)
    {
        fields_[name] = [&member, name](TComponent* c) {
            auto* typed = dynamic_cast<T*>(c);
            if (!typed)
                throw EReadError("the field " + name + " has another class");
            member = typed;
        };
        return *this;
    }
    template <class F> FormBindings& Handler(const String& name, F* form, void (F::*method)(TObject*))
    {
        notify_[name] = [form, method](TObject* sender) { (form->*method)(sender); };
        return *this;
    }
    template <class F> FormBindings& Handler(const String& name, F* form, void (F::*method)(TObject*, TCloseAction&))
    {
        close_[name] = [form, method](TObject* sender, TCloseAction& action) { (form->*method)(sender, action); };
        return *this;
    }

    const String& ClassName() const { return className_; }

private:
    friend class FormReader;
    String className_;
    std::map<String, std::function<void(TComponent*)>> fields_;
    std::map<String, TNotifyEvent> notify_;
    std::map<String, TCloseEvent> close_;
};

// Reads the description held in the resource ":/forms/<name>".
// Throws EReadError naming the description, the line and the problem.
void ReadFormResource(TWinControl* form, const String& resourceName, const FormBindings& bindings);
// The same over a description's text.
void ReadFormText(TWinControl* form, std::string_view text, const String& source, const FormBindings& bindings);

// The client size, in logical pixels, that the largest of the program's
// embedded form descriptions asks for, of the forms a surround hosts (all
// but borderless maximised ones): the room the surround must give them.
// Descriptions that do not parse are passed over.
std::pair<int, int> RoomForHostedForms();
