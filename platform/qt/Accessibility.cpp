// The desktop's side of platform/Accessibility.h: installs the controls'
// interfaces and the route of their changes, and says what the program
// asks. The parts: AccessibleControls (the interfaces), AccessibleEvents
// (what is told and how often), Announcements (messages said at once),
// HeldDescriptions (description changes told once the focus has moved).
#include "platform/Accessibility.h"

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
    if (window && window->Widget())
        accessibility::Say(window->Widget()->window(), accessibility::Q(message));
}

} // namespace platform
