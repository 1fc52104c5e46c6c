// The program's resources on Windows: compiled into the program image by
// windres (cmake/WindowsResources.cmake), "<folder>/<NAME>" filed as the
// resource NAME of type FOLDER, found with the system's own calls.
#include "platform/ResourceStore.h"

#include "platform/Resources.h"

#include <algorithm>

const HINSTANCE HInstance = GetModuleHandleA(nullptr);

namespace {

HRSRC Find(const std::string& path)
{
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        return nullptr;
    const std::string type = path.substr(0, slash), name = path.substr(slash + 1);
    // The system matches names without regard to case.
    return FindResourceA(nullptr, name.c_str(), type.c_str());
}

BOOL CALLBACK AddName(HMODULE, LPCSTR, LPSTR name, LONG_PTR list)
{
    // Integer ids are none of the program's.
    if (!IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<std::string>*>(list)->emplace_back(name);
    return TRUE;
}

} // namespace

namespace platform {

std::optional<std::span<const std::uint8_t>> ResourceBytes(const std::string& path)
{
    HRSRC found = Find(path);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return std::nullopt;
    return std::span(static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, found));
}

std::optional<std::string> ResourceText(const std::string& path)
{
    if (const auto bytes = ResourceBytes(path))
        return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return std::nullopt;
}

std::optional<std::uint32_t> ResourceSize(const std::string& path)
{
    if (HRSRC found = Find(path))
        return SizeofResource(nullptr, found);
    return std::nullopt;
}

std::vector<std::string> ResourceNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::string type = folder;
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    EnumResourceNamesA(nullptr, type.c_str(), &AddName, reinterpret_cast<LONG_PTR>(&names));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform
