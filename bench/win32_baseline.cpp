// A plain Win32 program of kvarlet's design, the baseline of
// startup_windows.sh: a black popup over the whole primary monitor (the
// backdrop) with an 800×600 child centred in it holding one label. The
// close icon of the system menu, Alt+F4 and Escape end it with 0. Like
// kvarlet, it reports the child's first paint on stderr when
// KVARLET_REPORT_FIRST_PAINT is set, in seconds since 1970 as the shell's
// clock counts them.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
bool reported = false;

void ReportFirstPaint(HWND window)
{
    if (reported || std::getenv("KVARLET_REPORT_FIRST_PAINT") == nullptr)
        return;
    reported = true;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    // 100 ns steps since 1601.
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const unsigned long long unixTicks = ticks - 116444736000000000ull;
    RECT r;
    GetClientRect(window, &r);
    std::fprintf(stderr, "first paint %ldx%ld %llu.%06llu\n", r.right - r.left, r.bottom - r.top,
                 unixTicks / 10000000, unixTicks % 10000000 / 10);
    std::fflush(stderr);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        ReportFirstPaint(window);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK BackdropProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_KEYDOWN:
        if (w == VK_ESCAPE)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, w, l);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSA backdrop{};
    backdrop.lpfnWndProc = BackdropProc;
    backdrop.hInstance = instance;
    backdrop.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    backdrop.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    backdrop.lpszClassName = "Win32BaselineBackdrop";
    WNDCLASSA main = backdrop;
    main.lpfnWndProc = MainProc;
    main.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    main.lpszClassName = "Win32BaselineMain";
    if (!RegisterClassA(&backdrop) || !RegisterClassA(&main))
        return 1;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& screen = monitor.rcMonitor;
    const int screenWidth = screen.right - screen.left, screenHeight = screen.bottom - screen.top;
    // WS_SYSMENU: the task bar's button and Alt+F4 close it.
    HWND back = CreateWindowExA(0, backdrop.lpszClassName, "Win32 baseline", WS_POPUP | WS_SYSMENU,
                                screen.left, screen.top, screenWidth, screenHeight, nullptr, nullptr, instance, nullptr);
    HWND form = CreateWindowExA(0, main.lpszClassName, nullptr, WS_CHILD | WS_VISIBLE,
                                (screenWidth - kWidth) / 2, (screenHeight - kHeight) / 2, kWidth, kHeight,
                                back, nullptr, instance, nullptr);
    HWND label = CreateWindowExW(0, L"STATIC", L"Rovnoměrně zrychlený pohyb", WS_CHILD | WS_VISIBLE,
                                 16, 16, 400, 24, form, nullptr, instance, nullptr);
    if (back == nullptr || form == nullptr || label == nullptr)
        return 1;
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ShowWindow(back, show == SW_HIDE ? SW_SHOWNORMAL : show);
    UpdateWindow(back);

    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
