// The desktop's side of platform/Accessibility.h: installs the controls'
// interfaces and the route of their changes, and says what the program
// asks. The parts: AccessibleControls (the interfaces), AccessibleEvents
// (what is told and how often), Announcements (messages said at once),
// HeldDescriptions (description changes told once the focus has moved).
#include "platform/Accessibility.h"
#include "platform/qt/Controls.h"

#include "platform/qt/AccessibleControls.h"
#include "platform/qt/AccessibleEvents.h"
#include "platform/qt/Announcements.h"

#include <QAccessible>
#include <QWidget>

namespace platform {

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&accessibility::Factory);
    accessibility::InstallEventRoute();
}

void AnnounceText(TControl* control)
{
    if (control)
        accessibility::ReportText(control, true);
}

void Announce(TWinControl* window, const String& message)
{
    if (window && WidgetOf(window))
        accessibility::Say(WidgetOf(window)->window(), accessibility::Q(message));
}

void AnnounceNewCaption(TWinControl* button, const String& rest)
{
    if (!button || !WidgetOf(button))
        return;
    // Qt 6.8's button tells of its text's change, which Orca says of the
    // focused one with its role; 6.4's tells nothing, and Orca 43 says
    // nothing of it.
    constexpr bool toldByQt = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);
    const bool said = toldByQt && WidgetOf(button)->hasFocus();
    Announce(button, said ? rest : button->Caption() + ", " + rest);
}

} // namespace platform
