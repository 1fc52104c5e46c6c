// The interface the program includes. What every backend shares is
// declared here; each backend declares the pictures and the canvas.
#pragma once

#include "core/Types.h"

enum TPenStyle { psSolid, psClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
};

// Reports the changes every bitmap's canvas made since the last call (see
// TBitmap). On the desktop it runs by itself each time the event loop is
// about to process events, and a timer tick calls it when its handler
// returns; in the browser the layer calls it when a page event or a timer
// tick has been handled.
void FlushCanvasChanges();

#if defined(KVARLET_WEB)
#include "platform/web/Graphics.h"
#else
#include "platform/qt/Graphics.h"
#endif
