// What an assistive tool (a screen reader, through AT-SPI) sees of the
// windows. Qt knows only widgets, so the windowless controls (labels,
// pictures) are shown as children of the window that paints them; sliders
// read their value in the words the program gives them; a picture that acts
// as a button can be pressed without the mouse.
#pragma once

#include "platform/ComCtrls.h"
#include "platform/CustomControl.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace platform {

// Installs the interfaces and starts telling assistive tools of changes;
// the application object does it once at start-up.
void InstallAccessibility();

// Tells assistive tools a control's text again although it has not
// changed: for a value that matters at that moment (a pause, an end).
void AnnounceText(TControl* control);

// Has a screen reader say a short message now, without moving the focus:
// what changed where the user works (a run paused, a slider's new value
// in its unit). The window is the one the message is about.
void Announce(TWinControl* window, const String& message);

// The same for a button whose caption has just changed: its new caption,
// then the rest ("Pokračovat, Okamžitá rychlost 18 km/h"), each said once.
// Where the toolkit tells the screen reader of a focused button's new
// caption, and the reader says it itself, only the rest is said.
void AnnounceNewCaption(TWinControl* button, const String& rest);

// Sets the description a screen reader reads after a control's name and
// role when the control gets the focus, and tells it of the change.
void SetDescription(TControl* control, const String& description);

// The same once the focus has left the control (at once if it has not the
// focus): for a value said just now as the focus came to the control, so
// that it is said once, and read again when the user comes back to it.
// SetDescription in between replaces it.
void SetDescriptionOnReturn(TWinControl* control, const String& description);

} // namespace platform
