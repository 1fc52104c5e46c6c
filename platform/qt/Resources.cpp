#include "platform/Resources.h"

#include <QResource>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

// Handles point at objects of these types; only this file sees them whole.
struct HINSTANCE__ {
};
struct HRSRC__ {
    const void* data = nullptr; // in the program image; null when compressed
    DWORD size = 0;
};

namespace {

HINSTANCE__ programModule;
int processHeap;

// Case-insensitive like the original system's names, and integer ids as
// "#n", so an id passed as a pointer value is never dereferenced.
std::string resourcePart(LPCSTR s)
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

// isFile() is protected; a directory is no resource.
class FileResource : public QResource {
public:
    using QResource::QResource;
    using QResource::isFile;
};

// Found resources by path, kept for the whole run so that each has one
// stable handle. Only the GUI thread looks resources up.
std::map<std::string, std::unique_ptr<HRSRC__>>& foundResources()
{
    static std::map<std::string, std::unique_ptr<HRSRC__>> found;
    return found;
}

bool isOurModule(HMODULE hModule) { return hModule == nullptr || hModule == HInstance; }

bool isFoundResource(HRSRC hResInfo)
{
    for (const auto& [path, entry] : foundResources())
        if (entry.get() == hResInfo)
            return true;
    return false;
}

} // namespace

const HINSTANCE HInstance = &programModule;

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    if (!isOurModule(hModule) || lpName == nullptr || lpType == nullptr)
        return nullptr;
    const std::string path = ":/" + resourcePart(lpType) + "/" + resourcePart(lpName);
    auto& found = foundResources();
    if (auto it = found.find(path); it != found.end())
        return it->second.get();

    const FileResource resource(QString::fromStdString(path));
    if (!resource.isValid() || !resource.isFile())
        return nullptr;
    auto entry = std::make_unique<HRSRC__>();
    // Only an uncompressed entry's bytes are the resource itself; anything
    // else would need a copy that the caller could not free.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        entry->data = resource.data();
    entry->size = static_cast<DWORD>(resource.uncompressedSize());
    return found.emplace(path, std::move(entry)).first->second.get();
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    if (!isOurModule(hModule) || hResInfo == nullptr || !isFoundResource(hResInfo))
        return nullptr;
    return const_cast<void*>(hResInfo->data);
}

LPVOID LockResource(HGLOBAL hResData)
{
    // The loaded resource already is the address of its bytes.
    return hResData;
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    if (!isOurModule(hModule) || hResInfo == nullptr || !isFoundResource(hResInfo))
        return 0;
    return hResInfo->size;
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
