// The program's resources in the browser: carried in the page under
// /res/<TYPE>/<NAME>, read once into memory that lasts the whole run.
#include "platform/ResourceStore.h"

#include <algorithm>
#include <emscripten/emscripten.h>
#include <map>
#include <memory>

// A resource read from the page.
struct Entry {
    std::string bytes;
};

// The page keeps the resources as bytes by path (page.js, kvResources),
// not as files: the runtime's file system, its start and the reads through
// it, took some 6 ms of the program's start and 70 KB of script.
// clang-format off
EM_JS(int, kv_resource_size, (const char* path), {
    const r = Module.kvResources['/res/' + UTF8ToString(path)];
    return r ? r.length : -1;
});
EM_JS(void, kv_resource_copy, (const char* path, void* to), {
    HEAPU8.set(Module.kvResources['/res/' + UTF8ToString(path)], to);
});
// The names in a folder, one a line; what they take in UTF-8. Written into
// `to` when it has room for them and the terminator.
EM_JS(int, kv_resource_names, (const char* folder, char* to, int room), {
    const prefix = '/res/' + UTF8ToString(folder) + '/';
    const names = Object.keys(Module.kvResources)
        .filter(function (p) { return p.startsWith(prefix) && p.indexOf('/', prefix.length) < 0; })
        .map(function (p) { return p.slice(prefix.length); }).join('\n');
    const size = lengthBytesUTF8(names);
    if (to && room > size) stringToUTF8(names, to, room);
    return size;
});
// clang-format on

namespace {

// Read resources by path, each once, so that its bytes stay where they are.
std::map<std::string, std::unique_ptr<Entry>>& loaded()
{
    static std::map<std::string, std::unique_ptr<Entry>> found;
    return found;
}

Entry* Load(const std::string& path)
{
    auto& found = loaded();
    if (auto it = found.find(path); it != found.end())
        return it->second.get();
    const int size = kv_resource_size(path.c_str());
    if (size < 0)
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->bytes.resize(static_cast<std::size_t>(size));
    if (size > 0)
        kv_resource_copy(path.c_str(), entry->bytes.data());
    return found.emplace(path, std::move(entry)).first->second.get();
}

} // namespace

namespace platform {

std::optional<std::string> ResourceText(const std::string& path)
{
    if (const Entry* r = Load(path))
        return r->bytes;
    return std::nullopt;
}

std::vector<std::string> ResourceNames(const std::string& folder)
{
    std::string lines(static_cast<std::size_t>(std::max(0, kv_resource_names(folder.c_str(), nullptr, 0))), '\0');
    if (!lines.empty())
        kv_resource_names(folder.c_str(), lines.data(), static_cast<int>(lines.size()) + 1);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        names.push_back(lines.substr(at, end - at));
        at = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint32_t> ResourceSize(const std::string& path)
{
    if (const Entry* r = Load(path))
        return static_cast<std::uint32_t>(r->bytes.size());
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> ResourceBytes(const std::string& path)
{
    if (const Entry* r = Load(path))
        return std::span(reinterpret_cast<const std::uint8_t*>(r->bytes.data()), r->bytes.size());
    return std::nullopt;
}

} // namespace platform

// The page's entry for a resource it fills in after the start (a
// recording, page.js's kvFillLater): where its bytes are, when the program
// has read its place and the size is the same; else null, and the page
// keeps the bytes where the program's first read will find them.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* kv_resource_place(const char* path, std::size_t size)
{
    const auto it = path ? loaded().find(path) : loaded().end();
    if (it == loaded().end() || !it->second || it->second->bytes.size() != size)
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(it->second->bytes.data());
}
