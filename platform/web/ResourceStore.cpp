// The program's resources in the browser: files embedded in the page under
// /res/<TYPE>/<NAME>, read once into memory that lasts the whole run.
#include "platform/ResourceStore.h"

#include <algorithm>
#include <dirent.h>
#include <emscripten/emscripten.h>
#include <emscripten/emscripten.h>
#include <fstream>
#include <map>
#include <memory>

// A resource read from the page's files.
struct Entry {
    std::string bytes;
};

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
    std::ifstream in("/res/" + path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    // Read in one piece: the recording is 1.5 MB, and a character at a time
    // cost the page's start-up 10 ms.
    const std::streamoff size = in.tellg();
    auto entry = std::make_unique<Entry>();
    entry->bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (!in.read(entry->bytes.data(), static_cast<std::streamsize>(entry->bytes.size())))
        return nullptr;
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
    std::vector<std::string> names;
    if (DIR* dir = opendir(("/res/" + folder).c_str())) {
        while (const dirent* e = readdir(dir))
            if (e->d_type == DT_REG)
                names.emplace_back(e->d_name);
        closedir(dir);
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
// puts the file where the program's first read will find it.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* kv_resource_place(const char* path, std::size_t size)
{
    const auto it = path ? loaded().find(path) : loaded().end();
    if (it == loaded().end() || !it->second || it->second->bytes.size() != size)
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(it->second->bytes.data());
}
