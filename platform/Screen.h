// The screen, as far as the layer's measures follow it.
#pragma once

// The screen's pixels per inch, as point-sized fonts and the metafile's
// size follow it. 96 when no screen is known.
int ScreenPixelsPerInch();
