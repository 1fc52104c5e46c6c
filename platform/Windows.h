// The few system calls and window messages the program uses. Definitions
// live with the concept they serve: PostQuitMessage with the application
// object, TrackMouseEvent with TCustomControl.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

// A window message as a control's window procedure sees it (the component
// library's, on every system).
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

#if defined(_WIN32)
// The system's own messages, tracking and quit message, the same names.
#include <windows.h>
#include <windowsx.h>
#else
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
    DWORD cbSize = 0;
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// Asks for one WM_MOUSELEAVE when the pointer next leaves the window
// (one-shot: it must be asked for again after each notification).
// Posted at once if the pointer is already outside. False for an unknown window.
bool TrackMouseEvent(TRACKMOUSEEVENT* track);

// Queues the quit message: the message loop ends when it takes it, after
// the messages queued before it.
void PostQuitMessage(int exitCode);

constexpr std::int16_t GET_X_LPARAM(LPARAM lp) { return static_cast<std::int16_t>(lp & 0xFFFF); }
constexpr std::int16_t GET_Y_LPARAM(LPARAM lp) { return static_cast<std::int16_t>((lp >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) { return static_cast<LPARAM>((static_cast<std::uint32_t>(lo) & 0xFFFF) | ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16)); }
#endif
