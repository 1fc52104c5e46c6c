#include "platform/Resources.h"
#include "platform/ResourceNames.h"

#include <QResource>
#include <QString>

#include <map>
#include <memory>
#include <string>

// A found resource's handle points at one of these; only this file sees it whole.
struct HRSRC__ {
    const void* data = nullptr; // in the program image; null when compressed
    DWORD size = 0;
};

namespace {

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

bool isFoundResource(HRSRC hResInfo)
{
    for (const auto& [path, entry] : foundResources())
        if (entry.get() == hResInfo)
            return true;
    return false;
}

} // namespace

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    if (!platform::IsOurModule(hModule) || lpName == nullptr || lpType == nullptr)
        return nullptr;
    const std::string path = ":/" + platform::ResourcePart(lpType) + "/" + platform::ResourcePart(lpName);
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
