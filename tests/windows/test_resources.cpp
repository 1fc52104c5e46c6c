// The Windows program's compiled resources, read back through the system's
// own calls under Wine: every resource of the list the build wrote
// (TYPE NAME FILE a line) is found by FindResourceA, in any case, and its
// bytes are its file's; MAINICON loads at every size of its file; the
// manifest takes effect (the common controls of version 6 are the ones
// loaded); the version information names the product. A name not in the
// list is not found.
//
//   test_resources.exe <target>.list
#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
}

// The list's paths are the build machine's; Wine's drive Z: is its root.
std::string WindowsPath(const std::string& path)
{
    return path.starts_with("/") ? "Z:" + path : path;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(WindowsPath(path), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The resource's bytes as the program sees them, or nothing.
bool Resource(LPCSTR name, LPCSTR type, std::string& bytes)
{
    HRSRC found = FindResourceA(nullptr, name, type);
    if (found == nullptr)
        return false;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const DWORD size = SizeofResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        return false;
    bytes.assign(static_cast<const char*>(data), size);
    return true;
}

void CheckBytes(const std::string& label, LPCSTR name, LPCSTR type, const std::string& file)
{
    std::string expected, got;
    if (!ReadFile(file, expected))
        return Fail(label + ": cannot read " + file);
    if (!Resource(name, type, got))
        return Fail(label + ": not found");
    if (got.size() != expected.size())
        return Fail(label + ": " + std::to_string(got.size()) + " bytes, its file " + std::to_string(expected.size()));
    if (got != expected)
        Fail(label + ": its bytes differ from " + file);
}

void CheckIcon(const std::string& file)
{
    std::string ico;
    if (!ReadFile(file, ico) || ico.size() < 6)
        return Fail("MAINICON: cannot read " + file);
    const int count = static_cast<unsigned char>(ico[4]) | static_cast<unsigned char>(ico[5]) << 8;
    std::string group;
    if (!Resource("MAINICON", RT_GROUP_ICON, group) || group.size() < 6)
        return Fail("MAINICON: no icon group");
    const int entries = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    if (entries != count)
        Fail("MAINICON: " + std::to_string(entries) + " sizes, its file " + std::to_string(count));
    for (int i = 0; i < count && 6 + 16 * i + 16 <= static_cast<int>(ico.size()); ++i) {
        const int side = static_cast<unsigned char>(ico[6 + 16 * i]) ? static_cast<unsigned char>(ico[6 + 16 * i]) : 256;
        HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, side, side, 0);
        ICONINFO info{};
        BITMAP bitmap{};
        if (icon == nullptr || !GetIconInfo(static_cast<HICON>(icon), &info) ||
            !GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
            Fail("MAINICON: does not load at " + std::to_string(side) + " pixels");
            continue;
        }
        if (bitmap.bmWidth != side)
            Fail("MAINICON: asked at " + std::to_string(side) + " pixels, loaded at " + std::to_string(bitmap.bmWidth));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
}

// The manifest asks for the common controls of version 6, which the
// system keeps side by side in WinSxS; without it (or with one the system
// refuses) the version 5 of system32 is loaded. The module's place tells
// them apart: Wine 8.0's version 6 says 5.81 from DllGetVersion.
void CheckCommonControls()
{
    INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
    HMODULE comctl = GetModuleHandleA("comctl32.dll");
    char path[MAX_PATH] = "";
    if (comctl == nullptr || GetModuleFileNameA(comctl, path, MAX_PATH) == 0)
        return Fail("the common controls are not loaded");
    if (Lower(path).find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.") == std::string::npos)
        Fail(std::string("the common controls are not version 6 but ") + path);
}

void CheckVersionInfo()
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeA(self, &ignored));
    void* value = nullptr;
    UINT length = 0;
    if (info.empty() || !GetFileVersionInfoA(self, 0, static_cast<DWORD>(info.size()), info.data()) ||
        !VerQueryValueA(info.data(), "\\StringFileInfo\\000004b0\\ProductName", &value, &length))
        return Fail("no version information with a product name");
    if (std::string(static_cast<const char*>(value)) != "Kvarlet")
        Fail(std::string("the product name is ") + static_cast<const char*>(value));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: test_resources.exe <resources>.list\n");
        return 2;
    }
    std::ifstream list(WindowsPath(argv[1]));
    if (!list) {
        std::fprintf(stderr, "FAILED: cannot read %s\n", argv[1]);
        return 1;
    }
    int checked = 0;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string type, name, file;
        if (!(fields >> type >> name) || !std::getline(fields >> std::ws, file))
            continue;
        ++checked;
        if (type == "ICON") {
            CheckIcon(file);
        } else if (type == "MANIFEST") {
            CheckBytes("the manifest", MAKEINTRESOURCEA(1), RT_MANIFEST, file);
        } else {
            CheckBytes(type + "/" + name, name.c_str(), type.c_str(), file);
            // Windows finds names and types in any case, as the program's
            // calls were written.
            CheckBytes(type + "/" + name + " in lower case", Lower(name).c_str(), Lower(type).c_str(), file);
        }
    }
    if (checked == 0)
        Fail(std::string("no resources listed in ") + argv[1]);
    if (FindResourceA(nullptr, "TFRMNONE", "FORMS") != nullptr || GetLastError() != ERROR_RESOURCE_NAME_NOT_FOUND)
        Fail("a form that is not there was found, or not with ERROR_RESOURCE_NAME_NOT_FOUND");
    if (FindResourceA(nullptr, "SND_KOMENT", "NOSUCHTYPE") != nullptr)
        Fail("the recording was found under a type it is not filed under");
    CheckCommonControls();
    CheckVersionInfo();
    std::printf("%d resources checked, %d failures\n", checked, failures);
    return failures == 0 ? 0 : 1;
}
