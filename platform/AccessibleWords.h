// What both backends decide alike about how a screen reader is shown a
// control: its role, the words it is read by, and whether a slider says its
// value in the program's words. Written once so that the desktop's and the
// page's screen readers hear the same; how each backend tells it (AT-SPI
// interfaces, ARIA attributes) stays in its own Accessibility.cpp.
#pragma once

#include "platform/Controls.h"

namespace platform {

// The role the program gave the control, else the one of its kind: a label
// is static text, a picture an image, any other windowless control (a
// shape) decoration; a windowed control keeps arDefault.
TAccessibleRole AccessibleRoleOf(const TControl* control);

// The words the control is read by: the program's (AccessibleText), else
// its caption. The program's may throw; the caller decides what then.
String AccessibleWords(const TControl* control);

// A slider whose value the program puts in words (AccessibleText): its
// value is said in them rather than as a bare number.
bool SaysValueInWords(const TControl* control);

} // namespace platform
