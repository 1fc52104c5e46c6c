// What the resource calls and the process heap do alike on every backend.
#include "platform/Resources.h"
#include "platform/ResourceNames.h"

#include <cstdint>
#include <cstdlib>
#include <new>

// A handle points at an object of this type; only this file sees it whole.
struct HINSTANCE__ {
};

namespace {

HINSTANCE__ programModule;
int processHeap;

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
