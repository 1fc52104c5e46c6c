// The desktop's part of forms (platform/Forms.h): a form is a QWidget,
// top-level or, hosted in the surround, a child of its window. Placement
// (full screen on the program's monitor, centred inside the surround) is
// done here, not left to Qt. For the layer's own Qt code.
#pragma once

#include "platform/Forms.h"
#include "platform/qt/Controls.h"

// Whether the window system shows the form's window (see x11::WindowViewable).
bool OnScreen(const TForm& form);
// Asks the window system again to show a visible form that is not on the
// screen: a window manager that is still starting can lose the first request.
void ShowAgain(TForm& form);
