// Windows' part of the control tree (platform/Controls.h): every windowed
// control is a real window (a form, a self-painting control, the system's
// button and trackbar), windowless controls are painted on their parent's
// pixels in creation order, and each window shows its pixels whole with
// StretchDIBits. For the Windows backend's own code.
#pragma once

#include "platform/Controls.h"
#include "platform/PixelGraphics.h"
#include "platform/win32/Text.h"

// The control's window, null for a windowless control (and for a windowed
// one until its parent has a window); a self-painting control's pixels.
struct TControl::Native {
    HWND hwnd = nullptr;
    PixelBuffer pixels;
};
inline HWND WindowOf(const TControl* control) { return control->NativePart()->hwnd; }

// The window class of forms and self-painting controls.
const wchar_t* ControlWindowClass();
// Registers it (once); the application object calls it at start-up.
void RegisterControlClass();
// Makes the control's window of `windowClass` inside its parent's window
// (or, for a form, top-level): the system's style bits, and its text.
HWND MakeWindow(TWinControl& control, const wchar_t* windowClass, DWORD style, DWORD exStyle = 0);
// Paints the windowless children of `control` onto its pixels, which are
// its client area in the monitor's pixels (platform/win32/Density.h), each
// on the pixels under it: labels at that density, the rest in the program's
// pixels, scaled up as pixels.
void PaintWindowlessChildren(TWinControl& control, PixelBuffer& pixels);
// Shows pixels on a device context at (0, 0), stretched to width x height
// (the pixels' own size when not given).
void ShowPixels(HDC dc, const PixelBuffer& pixels, int width = 0, int height = 0);
// COLORREF of a TColor, the system's colours resolved.
COLORREF ToColorRef(TColor color);

// A window message as the window procedure got it; HandleEvent sets
// `handled` (and `result`) when the system's own processing is not wanted.
class platform::NativeEvent {
public:
    NativeEvent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) : hwnd(hwnd), msg(msg), wParam(wParam), lParam(lParam) {}
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool handled = false;
};
