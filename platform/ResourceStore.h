// Where each backend keeps the program's embedded resources (the desktop
// in its Qt resources, the browser in the page's embedded files), for the
// code both share. Paths are "<folder>/<NAME>", as "forms/TFRMMAIN".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The resource's whole content, or nothing when there is none.
std::optional<std::string> ResourceText(const std::string& path);
// The names of the resources in a folder, sorted.
std::vector<std::string> ResourceNames(const std::string& folder);
// The size of the resource's content, or nothing when there is no such
// resource (a folder is none).
std::optional<std::uint32_t> ResourceSize(const std::string& path);
// The resource's bytes where they lie in the program image for the whole
// run, or nothing (no such resource, or one stored compressed).
std::optional<std::span<const std::uint8_t>> ResourceBytes(const std::string& path);

} // namespace platform
