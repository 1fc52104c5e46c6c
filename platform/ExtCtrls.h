// The interface the program includes. What every backend shares is
// declared here; each backend declares the controls themselves.
#pragma once

enum TShapeType { stRectangle };
enum TBrushStyle { bsSolid, bsClear };

#if defined(KVARLET_WEB)
#include "platform/web/ExtCtrls.h"
#else
#include "platform/qt/ExtCtrls.h"
#endif
