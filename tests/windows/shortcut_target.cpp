// Reads a shortcut (.lnk) through the shell's own interface, as the Start
// menu does: prints its target on the first line and its icon's file on
// the second, or fails.
//
//   shortcut_target.exe FILE.lnk
#include <windows.h>
#include <shlobj.h>

#include <cstdio>

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        std::fprintf(stderr, "usage: shortcut_target.exe FILE.lnk\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = L"", icon[MAX_PATH] = L"";
    int index = 0;
    const bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                 reinterpret_cast<void**>(&link))) &&
                      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                      SUCCEEDED(file->Load(argv[1], STGM_READ)) &&
                      link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK &&
                      SUCCEEDED(link->GetIconLocation(icon, MAX_PATH, &index));
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    if (!read) {
        std::fprintf(stderr, "FAILED: %ls is no shortcut with a target\n", argv[1]);
        return 1;
    }
    std::printf("%ls\n%ls\n", target, icon);
    return 0;
}
