// What a screen reader is told on Windows. The system's own controls (the
// buttons and trackbars) are read by Narrator and NVDA through the system's
// accessibility of them; the names, value words and announcements of the
// other backends are not given yet (no Dynamic Annotation here), so the
// announcements below say nothing.
#include "platform/Accessibility.h"

namespace platform {

void InstallAccessibility() {}

void AnnounceText(TControl* /*control*/) {}

void Announce(TWinControl* /*window*/, const String& /*message*/) {}

void AnnounceNewCaption(TWinControl* /*button*/, const String& /*rest*/) {}

void SetDescription(TControl* control, const String& description) { control->AccessibleDescription = description; }

void SetDescriptionOnReturn(TWinControl* control, const String& description) { SetDescription(control, description); }

} // namespace platform
