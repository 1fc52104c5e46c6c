// The browser's graphics: the pixel graphics (platform/PixelGraphics.h),
// shown on canvas elements, and the colours as the page's style names them.
#pragma once

#include "platform/PixelGraphics.h"

// "#rrggbb" of a TColor.
String ToCss(TColor color);
