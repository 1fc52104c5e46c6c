// A line that tells the state of named controls, the same on every backend:
// a persistent canvas by a hash of its pixels, any other control by its
// place and caption. Two backends running the same program give the same
// lines tick by tick, which is how their pixels are compared.
#pragma once

#include "core/SysUtils.h"

#include <cstdint>
#include <span>

class TBitmap;
class TComponent;

namespace platform {

// FNV-1a (64-bit) over the red, green and blue bytes of 0x??RRGGBB pixels,
// row by row; the alpha byte is left out, as the screen shows none.
class PixelHash {
public:
    void Add(const std::uint32_t* pixels, int count);
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// The hash of a bitmap's pixels (each backend reads its own).
std::uint64_t HashOf(const TBitmap& bitmap);

// "name=..." for each name, space separated: a picture whose graphic is a
// bitmap as "name=WxH#hash", any other control as "name@left,top'caption'"
// ("name?" when no component of `root`'s tree has that name).
String TraceOf(TComponent* root, std::span<const String> names);

} // namespace platform
