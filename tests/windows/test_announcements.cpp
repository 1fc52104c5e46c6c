// What Windows' screen readers hear of the announcements, heard as a reader
// in another process hears it: a WinEvent hook out of context, the object
// of each event read through oleacc. Wine 8 has no UI Automation
// notification event, so there the messages take the live region; where
// the system has it (a real Windows 10 1709 on), what is said goes through
// UI Automation and only the route is checked here.
#include "Harness.h"

#include "platform/Accessibility.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/win32/Announcements.h"
#include "platform/win32/Controls.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Heard {
    HWND hwnd;
    std::wstring name;
};

std::vector<Heard>* heard = nullptr;

void CALLBACK OnLiveRegion(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    Heard h{hwnd, {}};
    IAccessible* acc = nullptr;
    VARIANT self;
    VariantInit(&self);
    if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, object, child, &acc, &self)) && acc) {
        BSTR name = nullptr;
        if (SUCCEEDED(acc->get_accName(self, &name)) && name) {
            h.name = name;
            SysFreeString(name);
        }
        acc->Release();
    }
    if (heard)
        heard->push_back(h);
}

// What a screen reader is told of live regions while it listens.
class Listener {
public:
    Listener()
    {
        heard = &heard_;
        hook_ = SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, OnLiveRegion,
                                0, 0, WINEVENT_OUTOFCONTEXT);
    }
    ~Listener()
    {
        UnhookWinEvent(hook_);
        heard = nullptr;
    }
    bool Listening() const { return hook_ != nullptr; }
    // What was said since the last time, once the events have come.
    std::vector<Heard> Take()
    {
        harness::RunFor(150);
        std::vector<Heard> taken;
        taken.swap(heard_);
        return taken;
    }

private:
    HWINEVENTHOOK hook_ = nullptr;
    std::vector<Heard> heard_;
};

bool SystemHasNotifications()
{
    HMODULE m = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return m && GetProcAddress(m, "UiaRaiseNotificationEvent");
}

std::wstring W(const char* utf8)
{
    std::wstring w(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), int(w.size()));
    w.pop_back();
    return w;
}

class Win32Announcements : public testing::Test {
protected:
    void SetUp() override
    {
        // (Under Wine only with an X display: tests/windows/with_display.sh.)
        ASSERT_NE(WindowOf(&form), nullptr);
        ASSERT_TRUE(listener.Listening());
    }
    TForm form{nullptr};
    Listener listener;
};

TEST_F(Win32Announcements, LiveRegionSaysTheMessagesInItsTopLevelWindow)
{
    auto* button = new TButton(&form);
    button->SetParent(&form);
    ASSERT_NE(WindowOf(button), nullptr);
    SetFocus(WindowOf(button));
    const HWND focus = GetFocus();

    const HWND region = win32::SayInLiveRegion(WindowOf(button), "Loď je zpět na startu");
    ASSERT_NE(region, nullptr);
    std::vector<Heard> said = listener.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].hwnd, region);
    EXPECT_EQ(said[0].name, W("Loď je zpět na startu"));
    // The same words again are said again, from the same region.
    EXPECT_EQ(win32::SayInLiveRegion(WindowOf(&form), "Loď je zpět na startu"), region);
    said = listener.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].name, W("Loď je zpět na startu"));

    // Of the messages of one moment only the last is said.
    win32::SayInLiveRegion(WindowOf(&form), "18 km/h");
    win32::SayInLiveRegion(WindowOf(&form), "Okamžitá rychlost 18 km/h");
    said = listener.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].name, W("Okamžitá rychlost 18 km/h"));

    EXPECT_EQ(GetAncestor(region, GA_ROOT), WindowOf(&form));
    RECT r;
    GetWindowRect(region, &r);
    EXPECT_TRUE(r.right == r.left && r.bottom == r.top) << "the region shows nothing";
    EXPECT_EQ(GetFocus(), focus) << "saying does not move the focus";
    EXPECT_EQ(win32::SayInLiveRegion(nullptr, "nic"), nullptr);
}

TEST_F(Win32Announcements, SayTheWordsOfTheOtherBackends)
{
    if (SystemHasNotifications())
        GTEST_SKIP() << "the system has UI Automation's notification event: its words are not seen as WinEvents";
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetCaption("Pokračovat");
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCaption("18 km/h");
    auto* failing = new TLabel(&form);
    failing->SetParent(&form);
    failing->AccessibleText = []() -> String { throw std::runtime_error("no words"); };

    struct Case {
        const char* what;
        std::function<void()> call;
        const char* said; // null: nothing
    };
    const Case cases[] = {
        {"a message", [&] { platform::Announce(&form, "Loď je zpět na startu"); }, "Loď je zpět na startu"},
        {"a button's new caption, then the rest",
         [&] { platform::AnnounceNewCaption(button, "Okamžitá rychlost 18 km/h"); },
         "Pokračovat, Okamžitá rychlost 18 km/h"},
        {"a label's text again, from the form's window", [&] { platform::AnnounceText(label); }, "18 km/h"},
        {"a label whose words fail", [&] { platform::AnnounceText(failing); }, nullptr},
        {"an empty message", [&] { platform::Announce(&form, ""); }, nullptr},
        {"no window", [&] { platform::Announce(nullptr, "nic"); }, nullptr},
        {"no button", [&] { platform::AnnounceNewCaption(nullptr, "nic"); }, nullptr},
        {"no label", [&] { platform::AnnounceText(nullptr); }, nullptr},
    };
    for (const Case& c : cases) {
        c.call();
        const std::vector<Heard> said = listener.Take();
        if (!c.said) {
            EXPECT_TRUE(said.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_EQ(said[0].name, W(c.said)) << c.what;
        EXPECT_EQ(GetAncestor(said[0].hwnd, GA_ROOT), WindowOf(&form)) << c.what;
    }
}

TEST_F(Win32Announcements, TakeTheSystemsNotificationWhereItHasOne)
{
    EXPECT_EQ(win32::Say(WindowOf(&form), "Loď je zpět na startu"),
              SystemHasNotifications() ? win32::AnnouncementRoute::Notification : win32::AnnouncementRoute::LiveRegion);
    EXPECT_EQ(win32::Say(WindowOf(&form), ""), win32::AnnouncementRoute::None);
    EXPECT_EQ(win32::Say(nullptr, "nic"), win32::AnnouncementRoute::None);
}

} // namespace
