// Windows' fonts: a GDI font of each TFont, made once per change, in the
// faces the program carries (registered from its resources at start-up).
#pragma once

#include "platform/Font.h"
#include "platform/WinTypes.h"

// The GDI font of the TFont, `scale` times its size (the monitor's density,
// platform/win32/Density.h), valid until the font next changes.
HFONT FontHandle(const TFont& font, double scale = 1);
// Registers the embedded faces for this process (AddFontMemResourceEx).
void LoadEmbeddedFonts();
