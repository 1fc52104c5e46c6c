// What the resource calls and the process heap do alike on every backend.
#include "platform/Resources.h"
#include "platform/ResourceNames.h"
#include "platform/ResourceStore.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

// A handle points at an object of this type; only this file sees it whole.
struct HINSTANCE__ {
};

// A found resource's handle points at one of these.
struct HRSRC__ {
    const void* data = nullptr; // in the program image; null when stored compressed
    DWORD size = 0;
};

namespace {

HINSTANCE__ programModule;
int processHeap;

// Found resources by path, kept for the whole run so that each has one
// stable handle. Only the program's thread looks resources up.
std::map<std::string, std::unique_ptr<HRSRC__>>& foundResources()
{
    static std::map<std::string, std::unique_ptr<HRSRC__>> found;
    return found;
}

bool isFoundResource(HRSRC hResInfo)
{
    for (const auto& [path, entry] : foundResources())
        if (entry.get() == hResInfo)
            return true;
    return false;
}

} // namespace

const HINSTANCE HInstance = &programModule;

namespace platform {

std::string ResourcePart(LPCSTR s)
{
    const auto value = reinterpret_cast<std::uintptr_t>(s);
    if (value < 0x10000) {
        // Not "#" + to_string(): GCC 12 warns of an overlapping copy
        // there that cannot happen (-Wrestrict, GCC bug 105329).
        std::string id(1, '#');
        return id += std::to_string(value);
    }
    std::string part(s);
    for (char& c : part)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return part;
}

bool IsOurModule(HMODULE hModule) { return hModule == nullptr || hModule == HInstance; }

} // namespace platform

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    if (!platform::IsOurModule(hModule) || lpName == nullptr || lpType == nullptr)
        return nullptr;
    const std::string path = platform::ResourcePart(lpType) + "/" + platform::ResourcePart(lpName);
    auto& found = foundResources();
    if (auto it = found.find(path); it != found.end())
        return it->second.get();
    const std::optional<std::uint32_t> size = platform::ResourceSize(path);
    if (!size)
        return nullptr;
    auto entry = std::make_unique<HRSRC__>();
    // Only bytes that lie in the program image are the resource itself;
    // anything else would need a copy that the caller could not free.
    if (const auto bytes = platform::ResourceBytes(path))
        entry->data = bytes->data();
    entry->size = *size;
    return found.emplace(path, std::move(entry)).first->second.get();
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    if (!platform::IsOurModule(hModule) || hResInfo == nullptr || !isFoundResource(hResInfo))
        return nullptr;
    return const_cast<void*>(hResInfo->data);
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    if (!platform::IsOurModule(hModule) || hResInfo == nullptr || !isFoundResource(hResInfo))
        return 0;
    return hResInfo->size;
}

LPVOID LockResource(HGLOBAL hResData)
{
    // The loaded resource already is the address of its bytes.
    return hResData;
}

HANDLE GetProcessHeap()
{
    return &processHeap;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    if (hHeap != GetProcessHeap())
        return nullptr;
    // A zero-byte request still gets a block of its own, to be freed like any other.
    const SIZE_T n = dwBytes == 0 ? 1 : dwBytes;
    void* block = (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, n) : std::malloc(n);
    if (block == nullptr && (dwFlags & HEAP_GENERATE_EXCEPTIONS))
        throw std::bad_alloc();
    return block;
}

BOOL HeapFree(HANDLE hHeap, DWORD /*dwFlags*/, LPVOID lpMem)
{
    if (hHeap != GetProcessHeap())
        return FALSE;
    std::free(lpMem);
    return TRUE;
}
