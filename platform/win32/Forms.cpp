// Windows' part of forms (platform/Forms.h). The surround (the borderless
// maximised main form, a backdrop) is a black popup over the whole primary
// monitor, the program's one top-level window and task-bar button; every
// other form is shown as a child window inside it, centred as its Position
// asks. Without a surround a form is a top-level window of its own.
#include "platform/OneWindow.h"

#include "platform/win32/Controls.h"
#include "platform/win32/Density.h"

#include <cstdio>
#include <cstdlib>

// Nothing besides the form's window.
struct TForm::NativeForm {};

namespace {

TForm* Surround(const TForm& form)
{
    FormHost* host = TheFormHost();
    TForm* main = host ? host->MainForm() : nullptr;
    return main && main != &form && main->IsSurround() && WindowOf(main) ? main : nullptr;
}

RECT PrimaryMonitor()
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

void SetStyle(HWND hwnd, DWORD style)
{
    if (DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)) != style)
        SetWindowLongPtrW(hwnd, GWL_STYLE, LONG_PTR(style));
}

// With KVARLET_REPORT_FIRST_PAINT set, the first paint of a form that is no
// surround says when it happened on stderr, in seconds since 1970 as the
// shell's clock counts them (bench/startup_windows.sh).
void ReportFirstPaint(const TForm& form)
{
    static bool reported = false;
    if (reported || form.IsSurround() || !std::getenv("KVARLET_REPORT_FIRST_PAINT"))
        return;
    reported = true;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    // 100 ns steps since 1601.
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const unsigned long long unixTicks = ticks - 116444736000000000ull;
    std::fprintf(stderr, "first paint %dx%d %llu.%06llu\n", form.ClientWidth(), form.ClientHeight(), unixTicks / 10000000,
                 unixTicks % 10000000 / 10);
    std::fflush(stderr);
}

using platform::win32::ToDevice;

} // namespace

TForm::NativeForm* TForm::MakeNativeForm(TForm& form)
{
    MakeWindow(form, ControlWindowClass(), WS_POPUP | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
    return new NativeForm;
}

void TForm::NativeFormDeleter::operator()(NativeForm* native) const { delete native; }

void TForm::ShowBorderStyle() { BoundsChanged(BoundsRect()); }
void TForm::ShowWindowState() { BoundsChanged(BoundsRect()); }

void TForm::Minimize()
{
    if (GetWindowLongPtrW(native_->hwnd, GWL_STYLE) & WS_CHILD)
        Hide();
    else
        ShowWindow(native_->hwnd, SW_MINIMIZE);
}

void TForm::BoundsChanged(const TRect&)
{
    HWND h = native_->hwnd;
    if (!h)
        return;
    const DWORD visible = visible_ ? WS_VISIBLE : 0;
    if (IsSurround()) {
        const RECT m = PrimaryMonitor();
        SetStyle(h, WS_POPUP | WS_CLIPCHILDREN | visible);
        SetWindowPos(h, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    if (TForm* surround = Surround(*this)) {
        // A form inside the backdrop: a child window at its client size.
        HWND host = WindowOf(surround);
        if (GetParent(h) != host) {
            SetStyle(h, WS_CHILD | WS_CLIPCHILDREN | visible);
            ::SetParent(h, host);
        }
        RECT r;
        GetClientRect(host, &r);
        const int w = ToDevice(width_), hh = ToDevice(height_);
        const int x = Position == poScreenCenter ? (r.right - w) / 2 : ToDevice(left_);
        const int y = Position == poScreenCenter ? (r.bottom - hh) / 2 : ToDevice(top_);
        SetWindowPos(h, nullptr, x, y, w, hh, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A window of its own, its client area the form's size.
    const DWORD style = WS_CLIPCHILDREN | visible
        | (borderStyle_ == bsNone ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    SetStyle(h, style);
    RECT r{0, 0, ToDevice(width_), ToDevice(height_)};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_CONTROLPARENT);
    int x = ToDevice(left_), y = ToDevice(top_);
    if (Position == poScreenCenter) {
        const RECT m = PrimaryMonitor();
        x = m.left + (m.right - m.left - (r.right - r.left)) / 2;
        y = m.top + (m.bottom - m.top - (r.bottom - r.top)) / 2;
    }
    SetWindowPos(h, nullptr, x, y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::ColorChanged() { TWinControl::ColorChanged(); }

void TForm::VisibleChanged()
{
    BoundsChanged(BoundsRect());
    ShowWindow(native_->hwnd, visible_ ? SW_SHOW : SW_HIDE);
    if (visible_)
        BringToFront();
}

void TForm::Show() { platform::ShowInOneWindow(*this); }

void TForm::BringToFront()
{
    SetWindowPos(native_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!(GetWindowLongPtrW(native_->hwnd, GWL_STYLE) & WS_CHILD))
        SetForegroundWindow(native_->hwnd);
}

bool TForm::Active() const
{
    return platform::ActiveInOneWindow(*this);
}

void TForm::SetFocus()
{
    if (!visible_ || !enabled_)
        return;
    if (!Focused() && !IsChild(native_->hwnd, GetFocus()))
        platform::FocusFirstControl(*this);
}

bool TForm::HandleEvent(platform::NativeEvent& event)
{
    switch (event.msg) {
    case WM_CLOSE:
        // Alt+F4 and the system's close: the form decides (OnClose).
        Close();
        event.handled = true;
        return true;
    case WM_ACTIVATE:
        if (LOWORD(event.wParam) != WA_INACTIVE)
            platform::ActivateOnce(*this);
        return true;
    case WM_PAINT:
        TWinControl::HandleEvent(event);
        ReportFirstPaint(*this);
        return true;
    default:
        return TWinControl::HandleEvent(event);
    }
}
