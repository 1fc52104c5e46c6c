// What Windows' screen readers are told at once (platform/Accessibility.h's
// announcements), by one of two routes:
//
// - UI Automation's notification event (Windows 10 1709 on), raised on
//   the window's host provider: made for exactly this, Narrator says its
//   text, and NVDA says it too, whatever the window's own accessibility
//   (its UIA handler takes notifications from any element). "Important,
//   most recent": a reader cuts off what it was saying of the moment
//   before (a button's new name, a slider's old value) and of the messages
//   of one moment says only the last, as the page's live region does.
// - Where the system has no such event: a live region, a static text at
//   no size in the top-level window, marked assertive through Dynamic
//   Annotation and told with EVENT_OBJECT_LIVEREGIONCHANGED (Windows 8 on).
//   Narrator reads it as UI Automation's live region; NVDA says the name
//   of any object that raises it, and a static text's name is its text.
//   (A system alert, EVENT_SYSTEM_ALERT, would be said with its role word.)
//
// uiautomationcore.dll is loaded by hand, and only from the system's
// folder: the program must start where it lacks the notification call,
// and a portable program on a USB stick must not load a DLL lying beside it.
#include "platform/win32/Announcements.h"

#include "platform/Accessibility.h"
#include "platform/AccessibleWords.h"
#include "platform/win32/Controls.h"
#include "platform/win32/Text.h"

#include <oleacc.h>
#include <uiautomationcore.h>

#include <string>
#include <utility>

namespace {

// uiautomationcore.h's values, which MinGW's header does not have yet.
constexpr int NotificationKindOther = 4;
constexpr int NotificationProcessingImportantMostRecent = 1;
constexpr int LiveSettingAssertive = 2;
// UI Automation's LiveSetting property as Dynamic Annotation sets it.
const GUID LiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};

// The live region's control id in its top-level window: how it is found again.
constexpr int LiveRegionId = 0x4b56;

using RaiseNotificationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int kind, int processing, BSTR text,
                                                BSTR activity);
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);

struct UiaCalls {
    RaiseNotificationEvent raise = nullptr;
    HostProviderFromHwnd host = nullptr;
};

template <typename F>
F Call(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const UiaCalls& Uia()
{
    static const UiaCalls calls = [] {
        UiaCalls c;
        if (HMODULE m = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            c.raise = Call<RaiseNotificationEvent>(m, "UiaRaiseNotificationEvent");
            c.host = Call<HostProviderFromHwnd>(m, "UiaHostProviderFromHwnd");
        }
        return c;
    }();
    return calls;
}

bool Notify(HWND about, const std::wstring& text)
{
    const UiaCalls& uia = Uia();
    if (!uia.raise || !uia.host)
        return false;
    IRawElementProviderSimple* provider = nullptr;
    if (FAILED(uia.host(about, &provider)) || !provider)
        return false;
    BSTR said = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    BSTR activity = SysAllocString(L"Kvarlet.Announcement");
    const HRESULT hr = said && activity ? uia.raise(provider, NotificationKindOther,
                                                    NotificationProcessingImportantMostRecent, said, activity)
                                        : E_OUTOFMEMORY;
    SysFreeString(activity);
    SysFreeString(said);
    provider->Release();
    return SUCCEEDED(hr);
}

HWND LiveRegionOf(HWND about)
{
    HWND top = GetAncestor(about, GA_ROOT);
    if (!top)
        return nullptr;
    if (HWND region = GetDlgItem(top, LiveRegionId))
        return region;
    // Visible (a reader may pass over an invisible object's events) but of
    // no size: nothing shows, and a static text never takes the focus.
    HWND region = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, top,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(LiveRegionId)),
                                  GetModuleHandleW(nullptr), nullptr);
    if (!region)
        return nullptr;
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                   reinterpret_cast<void**>(&services)))
        && services) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = LiveSettingAssertive;
        services->SetHwndProp(region, OBJID_CLIENT, CHILDID_SELF, LiveSettingProperty, v);
        services->Release();
    }
    return region;
}

constexpr UINT LiveRegionDelayMs = 50;

void CALLBACK TellLiveRegion(HWND region, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(region, timer);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, region, OBJID_CLIENT, CHILDID_SELF);
}

// The notification waiting for the end of its moment (Say).
struct Pending {
    HWND about = nullptr;
    std::wstring text;
};
Pending g_pending;
UINT_PTR g_pendingTimer = 0;

HWND SayInLiveRegionW(HWND about, const std::wstring& text);

void CALLBACK RaisePending(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    g_pendingTimer = 0;
    const Pending pending = std::exchange(g_pending, {});
    // A window gone since says nothing; one whose provider fails now
    // says it in the live region after all.
    if (pending.about && IsWindow(pending.about) && !Notify(pending.about, pending.text))
        SayInLiveRegionW(pending.about, pending.text);
}

// The window a control's message is about: its own, or the nearest one
// that paints it.
HWND WindowAbout(const TControl* control)
{
    for (const TControl* c = control; c; c = c->Parent())
        if (HWND hwnd = WindowOf(c))
            return hwnd;
    return nullptr;
}

} // namespace

namespace win32 {

HWND SayInLiveRegion(HWND about, const String& message) { return SayInLiveRegionW(about, Wide(message)); }

} // namespace win32

namespace {

HWND SayInLiveRegionW(HWND about, const std::wstring& text)
{
    HWND region = about ? LiveRegionOf(about) : nullptr;
    if (!region)
        return nullptr;
    SetWindowTextW(region, text.c_str());
    // Told a moment later, the timer set again by each message: of the
    // messages of one moment (the end of a run gives its velocity twice)
    // only the last is said, as a reader reading the region's text when it
    // comes to the event would otherwise say the last one as often. Told
    // even when the text is as before: the same words said twice are said
    // twice.
    SetTimer(region, LiveRegionId, LiveRegionDelayMs, TellLiveRegion);
    return region;
}

} // namespace

namespace win32 {

AnnouncementRoute Say(HWND about, const String& message)
{
    if (!about || message.empty())
        return AnnouncementRoute::None;
    if (Uia().raise && Uia().host) {
        // Of the messages of one moment only the last is raised, as the live
        // region says only its last: "most recent" is a reader's hint, and
        // Wine 10 showed both of a run's end raised ("-48 km/h", then
        // "Okamžitá rychlost -48 km/h").
        g_pending = {about, Wide(message)};
        if (g_pendingTimer)
            KillTimer(nullptr, g_pendingTimer);
        g_pendingTimer = SetTimer(nullptr, 0, LiveRegionDelayMs, RaisePending);
        if (g_pendingTimer)
            return AnnouncementRoute::Notification;
        g_pending = {};
        if (Notify(about, Wide(message)))
            return AnnouncementRoute::Notification;
    }
    return SayInLiveRegion(about, message) ? AnnouncementRoute::LiveRegion : AnnouncementRoute::None;
}

} // namespace win32

namespace platform {

// A label has no window of its own on Windows: its words are said as a
// message about the window that paints it.
void AnnounceText(TControl* control)
{
    if (!control)
        return;
    String words;
    try {
        words = AccessibleWords(control);
    } catch (...) {
        return; // the program's words failed: nothing is said
    }
    win32::Say(WindowAbout(control), words);
}

void Announce(TWinControl* window, const String& message) { win32::Say(WindowAbout(window), message); }

// The system tells of a button's new caption (its name), and NVDA says it
// of the focused button, Narrator not always: the message says both, and,
// said as "important, most recent", replaces NVDA's own words rather than
// following them.
void AnnounceNewCaption(TWinControl* button, const String& rest)
{
    if (button)
        win32::Say(WindowAbout(button), button->Caption() + ", " + rest);
}

} // namespace platform
