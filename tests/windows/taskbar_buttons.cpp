// The windows of a running program that Windows' task bar gives a button:
// the visible top-level windows of the process, except tool windows and,
// unless they ask for one (WS_EX_APPWINDOW), owned windows and windows that
// are never activated. One line each: its handle, class, title and place.
//
//   taskbar_buttons.exe PROGRAM.exe
//
// Fails (status 1) when no process of that name runs.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<DWORD> ProcessesNamed(const wchar_t* name)
{
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (lstrcmpiW(entry.szExeFile, name) == 0)
            ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

std::string Utf8(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), n, nullptr, nullptr);
    return s;
}

bool HasButton(HWND hwnd)
{
    if (!IsWindowVisible(hwnd))
        return false;
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if (ex & WS_EX_TOOLWINDOW)
        return false;
    if (ex & WS_EX_APPWINDOW)
        return true;
    return GetWindow(hwnd, GW_OWNER) == nullptr && !(ex & WS_EX_NOACTIVATE);
}

BOOL CALLBACK Visit(HWND hwnd, LPARAM param)
{
    const auto& ids = *reinterpret_cast<const std::vector<DWORD>*>(param);
    DWORD id = 0;
    GetWindowThreadProcessId(hwnd, &id);
    bool ours = false;
    for (DWORD i : ids)
        ours = ours || i == id;
    if (!ours || !HasButton(hwnd))
        return TRUE;
    wchar_t cls[256] = L"", title[256] = L"";
    GetClassNameW(hwnd, cls, 256);
    GetWindowTextW(hwnd, title, 256);
    RECT r{};
    GetWindowRect(hwnd, &r);
    std::printf("%p '%s' '%s' %ldx%ld%+ld%+ld\n", static_cast<void*>(hwnd), Utf8(cls).c_str(), Utf8(title).c_str(),
                r.right - r.left, r.bottom - r.top, r.left, r.top);
    return TRUE;
}

} // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        std::fprintf(stderr, "usage: taskbar_buttons.exe PROGRAM.exe\n");
        return 2;
    }
    const std::vector<DWORD> ids = ProcessesNamed(argv[1]);
    if (ids.empty()) {
        std::fprintf(stderr, "no process %s\n", Utf8(argv[1]).c_str());
        return 1;
    }
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&ids));
    std::fflush(stdout);
    return 0;
}
