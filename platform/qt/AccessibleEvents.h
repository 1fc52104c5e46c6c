// The route of the controls' changes to the screen reader: which are told,
// which are dropped or held, and how often (see AccessibleEvents.cpp).
#pragma once

#include "platform/Controls.h"

namespace platform::accessibility {

// Sees every accessibility event before Qt's bridge and tells of the
// controls' changes; once, at start-up.
void InstallEventRoute();

// Tells of a label's text when it differs from what was told last, at most
// once a second with the latest text told at the end of the gap, or again
// at once when asked to (a pause, the end of a run).
void ReportText(TControl* control, bool again);

} // namespace platform::accessibility
