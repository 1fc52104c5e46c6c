// The desktop backend's forms of the interface's objects, for the layer's
// own Qt code and the tests that look into it; the program never sees them.
#pragma once

#include "platform/Font.h"

#include <QFont>

// The font as Qt draws it, built once per change of the font.
const QFont& ToQFont(const TFont& font);
