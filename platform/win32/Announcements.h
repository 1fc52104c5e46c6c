// How a short message reaches Windows' screen readers at once, without
// moving the focus (Announcements.cpp says which route and why).
#pragma once

#include "core/SysUtils.h"

#include <windows.h>

namespace win32 {

enum class AnnouncementRoute { None, Notification, LiveRegion };

// Has the screen reader say `message` now; `about` is the window the
// message is about (a control's, or the one that paints it). Says which
// route it took: None for an empty message or no window.
AnnouncementRoute Say(HWND about, const String& message);

// The route of a system without UI Automation's notification event alone:
// `message` becomes the text of a live region in `about`'s top-level
// window (made there on first use), which is said a moment later, once
// the message loop runs: the last of the messages of that moment. Returns
// the live region's window, or null when there is none to say it from.
HWND SayInLiveRegion(HWND about, const String& message);

} // namespace win32
