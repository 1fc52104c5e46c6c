// What a screen reader hears of the page: the controls' names and values
// as ARIA attributes, and messages through the page's live region.
#include "platform/Accessibility.h"
#include "platform/OneWindow.h"
#include "platform/web/Controls.h"

#include "platform/AccessibleWords.h"

namespace {

void Describe(TControl* c)
{
    const web::Element e = ElementOf(c);
    if (!e)
        return;
    // Hidden only when the program says so: a shape, decoration by its
    // kind, is an empty element the page's screen reader passes over.
    if (c->AccessibleRole == arNone) {
        web::SetAria(e, "aria-hidden", "true");
        return;
    }
    const TAccessibleRole role = platform::AccessibleRoleOf(c);
    if (role == arButton) {
        web::SetAria(e, "role", "button");
        web::SetAria(e, "tabindex", "0");
    } else if (role == arImage) {
        web::SetAria(e, "role", "img");
    }
    if (!c->AccessibleName.empty())
        web::SetAria(e, "aria-label", c->AccessibleName);
    if (!c->AccessibleDescription.empty())
        web::SetAria(e, "aria-description", c->AccessibleDescription);
    if (platform::SaysValueInWords(c))
        web::SetAria(e, "aria-valuetext", c->AccessibleText());
}

} // namespace

void DescribeForPage(TComponent* owner)
{
    // The desktop's screen reader asks for names when it needs them; the
    // page's attributes must be set, so the names a form's code gave its
    // controls after they were made are written once it is complete.
    platform::DescribeOwnedControls(owner, Describe);
}

namespace platform {

void InstallAccessibility()
{
    static DescribingObserver observer(Describe);
    SetAccessibilityObserver(&observer);
}

void AnnounceText(TControl* control)
{
    web::Announce(AccessibleWords(control));
}

void Announce(TWinControl* /*window*/, const String& message) { web::Announce(message); }

// A browser tells of a button's new name in its accessibility tree, but
// whether a screen reader says it differs from one to the next; the live
// region says both.
void AnnounceNewCaption(TWinControl* button, const String& rest)
{
    if (button)
        web::Announce(button->Caption() + ", " + rest);
}

void SetDescription(TControl* control, const String& description)
{
    control->AccessibleDescription = description;
    if (ElementOf(control))
        web::SetAria(ElementOf(control), "aria-description", description);
}

void SetDescriptionOnReturn(TWinControl* control, const String& description)
{
    // Not read as the focus comes to it now: the reader would say the words
    // just said (the run's final velocity) once more.
    control->AccessibleDescription = description;
    if (ElementOf(control))
        web::SetAriaOnBlur(ElementOf(control), "aria-description", description);
}

} // namespace platform
