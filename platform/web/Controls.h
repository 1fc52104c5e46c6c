// The browser's part of the control tree (platform/Controls.h): every
// control is one element of the page, placed in its parent's element at its
// own bounds, made when the control gets a parent whose element exists
// (a form makes its own). Windowless controls are stacked in creation order
// under their parent's windowed ones. For the web backend's own code.
#pragma once

#include "platform/Controls.h"
#include "platform/web/Dom.h"
#include "platform/web/Graphics.h"

// The element that shows the control, 0 until it has one; and, for a
// control shown on a canvas element, the pixels the page shows there: for
// a picture, at the size shown (-1 before the first), and whether they are
// a copy of its persistent canvas.
struct TControl::Native {
    web::Element element = 0;
    PixelBuffer pixels;
    int shownWidth = -1, shownHeight = -1;
    bool shownCanvas = false;
    // A picture's change not yet on its canvas (ShowPictureLater).
    TControl* toShow = nullptr;
    void (*show)(TControl&, const TRect&) = nullptr;
    TRect toShowArea;
};
// Has `show` put `area` of the control's picture on its canvas later, with
// the picture's other changes until then: the start, an event's handler
// and a timer's step may change one picture several times (made, sized,
// drawn), and the page shows what they drew together.
void ShowPictureLater(TControl& control, const TRect& area, void (*show)(TControl&, const TRect&));
// Shows those changes, each picture once; also run at the end of the
// page's current task, should a change come from anywhere else.
void ShowChangedPictures();
// The canvas changes of the bitmaps, then the pictures (see above).
void ShowChanges();
// Every control that has an element, in no particular order.
void ForEachShownControl(const std::function<void(TControl*)>& visit);
inline web::Element ElementOf(const TControl* control) { return control->NativePart()->element; }
// Gives the control's element the control's font.
void ApplyFont(TControl& control);

// Page event kinds, as Dom.cpp sends them.
enum PageEventKind { peClick = 1, peInput = 2, peMouseMove = 3, peMouseDown = 4, peMouseUp = 5, peMouseLeave = 6, peFocus = 7,
                     // a canvas's click, after its press and release were sent
                     peCanvasClick = 8 };

// A pointer or control event from the page (see Dom.cpp): its kind, and
// the pointer's place in the element or the range input's new value as x.
class platform::NativeEvent {
public:
    NativeEvent(int kind, int x, int y) : kind(kind), x(x), y(y) {}
    int kind, x, y;
};
