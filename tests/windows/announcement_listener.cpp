// What a screen reader in another process hears of the programs' live
// regions: for each EVENT_OBJECT_LIVEREGIONCHANGED, heard out of context,
// the name of its object read through oleacc, one UTF-8 line each (after a
// first line "listening"), until the process is ended.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

void Print(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string line(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, line.data(), n, nullptr, nullptr);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void CALLBACK OnLiveRegion(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    IAccessible* acc = nullptr;
    VARIANT self;
    VariantInit(&self);
    BSTR name = nullptr;
    if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, object, child, &acc, &self)) && acc) {
        if (FAILED(acc->get_accName(self, &name)))
            name = nullptr;
        acc->Release();
    }
    Print(name ? name : L"");
    SysFreeString(name);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                                         OnLiveRegion, 0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!hook) {
        std::fprintf(stderr, "SetWinEventHook failed: %lu\n", GetLastError());
        return 1;
    }
    Print(L"listening");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    UnhookWinEvent(hook);
    return 0;
}
