#include "platform/win32/Controls.h"

#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/win32/Density.h"
#include "platform/win32/Font.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// The live windowed controls by their window: a message for a window whose
// control is gone finds nothing.
std::map<HWND, TWinControl*>& liveControls()
{
    static std::map<HWND, TWinControl*> controls;
    return controls;
}

LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control = TWinControl::FromHandle(hwnd);
    // The system's buttons and trackbars tell their parent; the control hears it.
    if ((msg == WM_COMMAND || msg == WM_HSCROLL) && lParam != 0)
        if (TWinControl* child = TWinControl::FromHandle(reinterpret_cast<HWND>(lParam)))
            control = child;
    if (!control)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    platform::NativeEvent event(hwnd, msg, wParam, lParam);
    InvokeHandler([&] { control->HandleEvent(event); });
    // What the handler drew is shown together.
    FlushCanvasChanges();
    return event.handled ? event.result : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Windows whose control has no parent wait here: a child window must have a
// parent window, and the system destroys a window with its parent.
HWND ParkingWindow()
{
    static HWND parking = CreateWindowExW(0, ControlWindowClass(), L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    return parking;
}

const wchar_t* WindowClassOf(TElementKind kind)
{
    switch (kind) {
    case TElementKind::Button: return L"BUTTON";
    case TElementKind::Range: return TRACKBAR_CLASSW;
    default: return ControlWindowClass();
    }
}

DWORD StyleOf(TElementKind kind)
{
    switch (kind) {
    case TElementKind::Button: return BS_PUSHBUTTON;
    // Ticks below, every Frequency positions (TBM_SETTICFREQ).
    case TElementKind::Range: return TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS;
    default: return WS_CLIPCHILDREN;
    }
}

// A solid brush of each colour asked, kept for the whole run (the system's
// controls take their background from it on every paint).
HBRUSH BrushOf(TColor color)
{
    static std::map<COLORREF, HBRUSH> brushes;
    const COLORREF c = ToColorRef(color);
    auto it = brushes.find(c);
    if (it == brushes.end())
        it = brushes.emplace(c, CreateSolidBrush(c)).first;
    return it->second;
}

using platform::win32::Density;
using platform::win32::ToDevice;
using platform::win32::ToLogical;

} // namespace

const wchar_t* ControlWindowClass() { return L"KvarletControl"; }

void RegisterControlClass()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ControlWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    wc.lpszClassName = ControlWindowClass();
    RegisterClassExW(&wc);
}

HWND MakeWindow(TWinControl& control, const wchar_t* windowClass, DWORD style, DWORD exStyle)
{
    RegisterControlClass();
    HWND parent = control.Parent() && WindowOf(control.Parent()) ? WindowOf(control.Parent()) : nullptr;
    if (style & WS_CHILD)
        parent = parent ? parent : ParkingWindow();
    HWND hwnd = CreateWindowExW(exStyle, windowClass, Wide(control.Caption()).c_str(), style, ToDevice(control.Left()),
                                ToDevice(control.Top()), ToDevice(control.Width()), ToDevice(control.Height()), parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd) {
        control.NativePart()->hwnd = hwnd;
        liveControls()[hwnd] = &control;
    }
    return hwnd;
}

COLORREF ToColorRef(TColor color)
{
    const std::uint32_t p = ToPixel(color);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void ShowPixels(HDC dc, const PixelBuffer& pixels, int width, int height)
{
    if (pixels.width <= 0 || pixels.height <= 0)
        return;
    width = width > 0 ? width : pixels.width;
    height = height > 0 ? height : pixels.height;
    // 32-bit top-down rows: 0xAARRGGBB in memory is the system's BGRX.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (width == pixels.width && height == pixels.height) {
        SetDIBitsToDevice(dc, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), pixels.pixels.data(), &info,
                          DIB_RGB_COLORS);
        return;
    }
    // Scaled as pixels, square blocks at 200 %.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, width, height, 0, 0, pixels.width, pixels.height, pixels.pixels.data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

void PaintWindowlessChildren(TWinControl& control, PixelBuffer& pixels)
{
    // Each child paints at its own (0, 0) on a copy of the pixels under it,
    // cut to the parent, which goes back once it has painted. A label sets
    // its text at the monitor's density; the others paint the program's
    // pixels, each shown as a block of the monitor's.
    const double k = Density();
    for (TControl* child : control.Controls()) {
        if (dynamic_cast<TWinControl*>(child) || !child->Visible())
            continue;
        auto* graphic = static_cast<TGraphicControl*>(child);
        const bool dense = k == 1 || dynamic_cast<TLabel*>(child);
        const int dl = ToDevice(child->Left()), dt = ToDevice(child->Top());
        int dw = ToDevice(child->Left() + child->Width()) - dl;
        const int dh = ToDevice(child->Top() + child->Height()) - dt;
        // The system's hinting makes a scaled face's text up to a few
        // percent wider than the scaled text of the program's size, which
        // the label was measured in: its text may run that much beyond it.
        if (k != 1 && dense)
            dw += dw / 8 + 2;
        const int left = std::max(0, dl), top = std::max(0, dt);
        const int right = std::min(pixels.width, dl + dw), bottom = std::min(pixels.height, dt + dh);
        if (left >= right || top >= bottom)
            continue;
        PixelBuffer part;
        part.Resize(dense ? dw : child->Width(), dense ? dh : child->Height(), 0xFF000000u);
        // The part's pixel of a monitor pixel inside the child.
        const auto partX = [&](int x) { return dense ? x - dl : std::min(part.width - 1, int((x - dl) / k)); };
        const auto partY = [&](int y) { return dense ? y - dt : std::min(part.height - 1, int((y - dt) / k)); };
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                part.Row(partY(y))[partX(x)] = pixels.Row(y)[x];
        platform::Surface surface(part);
        graphic->Paint(surface);
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* from = part.Row(partY(y));
            for (int x = left; x < right; ++x)
                pixels.Row(y)[x] = from[partX(x)];
        }
    }
}

// ---- TControl --------------------------------------------------------------

TControl::Native* TControl::MakeNative(TControl&) { return new Native; }

void TControl::NativeDeleter::operator()(Native* native) const
{
    if (native->hwnd) {
        liveControls().erase(native->hwnd);
        DestroyWindow(native->hwnd);
    }
    delete native;
}

void TControl::ShowParent()
{
    auto* windowed = dynamic_cast<TWinControl*>(this);
    if (!windowed) {
        if (parent_)
            parent_->InvalidateRect(BoundsRect());
        return;
    }
    if (dynamic_cast<TForm*>(this))
        return; // a form places its own window (platform/win32/Forms.cpp)
    HWND parentWindow = parent_ ? parent_->native_->hwnd : nullptr;
    if (!native_->hwnd) {
        if (!parentWindow)
            return;
        const DWORD tab = windowed->TabStop ? WS_TABSTOP : 0;
        if (!MakeWindow(*windowed, WindowClassOf(ElementKind()),
                        WS_CHILD | tab | (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED) | StyleOf(ElementKind()),
                        ElementKind() == TElementKind::Box ? WS_EX_CONTROLPARENT : 0))
            return;
        ShowFont();
        ElementCreated();
        // Windowed children made before this window get theirs now.
        for (TControl* child : windowed->Controls())
            child->ShowParent();
        return;
    }
    ::SetParent(native_->hwnd, parentWindow ? parentWindow : ParkingWindow());
}

void TControl::ShowBounds()
{
    if (native_->hwnd && !dynamic_cast<TForm*>(this))
        SetWindowPos(native_->hwnd, nullptr, ToDevice(left_), ToDevice(top_), ToDevice(width_), ToDevice(height_),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::ShowVisible()
{
    if (native_->hwnd && !dynamic_cast<TForm*>(this))
        ShowWindow(native_->hwnd, visible_ ? SW_SHOWNA : SW_HIDE);
}

void TControl::ShowEnabled()
{
    if (native_->hwnd)
        EnableWindow(native_->hwnd, enabled_);
}

void TControl::ShowFont()
{
    if (native_->hwnd)
        SendMessageW(native_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font_, Density())), TRUE);
}

void TControl::ShowParentColor()
{
    if (native_->hwnd)
        ::InvalidateRect(native_->hwnd, nullptr, FALSE);
}

void TControl::Loaded()
{
    // The cursor is set as the pointer comes over the window (WM_SETCURSOR).
    TComponent::Loaded();
}

// ---- TWinControl -----------------------------------------------------------

HWND TWinControl::Handle() const { return native_->hwnd; }

TWinControl* TWinControl::FromHandle(HWND handle)
{
    const auto it = liveControls().find(handle);
    return it == liveControls().end() ? nullptr : it->second;
}

void TWinControl::Invalidate()
{
    if (native_->hwnd)
        ::InvalidateRect(native_->hwnd, nullptr, FALSE);
}

void TWinControl::InvalidateRect(const TRect& rect)
{
    if (!native_->hwnd)
        return;
    // Every monitor pixel that shows part of the rectangle.
    const double k = Density();
    const RECT r{int(std::floor(rect.Left * k)), int(std::floor(rect.Top * k)), int(std::ceil(rect.Right * k)),
                 int(std::ceil(rect.Bottom * k))};
    ::InvalidateRect(native_->hwnd, &r, FALSE);
}

void TWinControl::ApplyTabOrder()
{
    // The dialog manager's Tab follows the windows' order: the tab list's first on top.
    HWND after = HWND_TOP;
    for (TWinControl* c : TabList())
        if (c->native_->hwnd) {
            SetWindowPos(c->native_->hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = c->native_->hwnd;
        }
}

void TWinControl::ApplyTabStop()
{
    if (!native_->hwnd)
        return;
    const LONG_PTR style = GetWindowLongPtrW(native_->hwnd, GWL_STYLE);
    SetWindowLongPtrW(native_->hwnd, GWL_STYLE, TabStop ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP)));
}

bool TWinControl::Focused() const { return native_->hwnd && GetFocus() == native_->hwnd; }

void TWinControl::SetFocus()
{
    if (native_->hwnd)
        ::SetFocus(native_->hwnd);
}

void TWinControl::DropFocus()
{
    // The window that holds the control takes the focus and hands it on to none.
    if (Focused())
        ::SetFocus(GetParent(native_->hwnd));
}

bool TWinControl::HandleEvent(platform::NativeEvent& event)
{
    switch (event.msg) {
    case WM_ERASEBKGND:
        // Every paint covers the whole client area.
        event.result = 1;
        event.handled = true;
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(event.hwnd, &ps);
        PixelBuffer& pixels = native_->pixels;
        pixels.Resize(ToDevice(width_), ToDevice(height_), ToPixel(color_));
        PaintWindowlessChildren(*this, pixels);
        ShowPixels(dc, pixels);
        EndPaint(event.hwnd, &ps);
        event.handled = true;
        break;
    }
    case WM_SETCURSOR:
        if (Cursor == crHandPoint && LOWORD(event.lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
            event.result = TRUE;
            event.handled = true;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The system's controls on this window take its colour around them.
        event.result = reinterpret_cast<LRESULT>(BrushOf(color_));
        event.handled = true;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        // A windowless child under the pointer is clicked when the button
        // is released over the child it went down on.
        const int x = ToLogical(GET_X_LPARAM(event.lParam)), y = ToLogical(GET_Y_LPARAM(event.lParam));
        TGraphicControl* hit = nullptr;
        for (TControl* c : Controls())
            if (auto* g = dynamic_cast<TGraphicControl*>(c); g && g->Visible() && x >= g->Left() && y >= g->Top()
                && x < g->Left() + g->Width() && y < g->Top() + g->Height())
                hit = g;
        if (event.msg == WM_LBUTTONDOWN) {
            SetPressedChild(hit);
            if (hit)
                SetCapture(event.hwnd);
        } else {
            TGraphicControl* pressed = PressedChild();
            SetPressedChild(nullptr);
            if (GetCapture() == event.hwnd)
                ReleaseCapture();
            if (pressed && pressed == hit && pressed->Enabled())
                pressed->Click();
        }
        break;
    }
    default: break;
    }
    return true;
}
