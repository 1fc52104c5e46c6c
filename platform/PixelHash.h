// A hash of a picture's pixels that is the same on every backend, for
// comparing what two backends drew.
#pragma once

#include <cstdint>

class TBitmap;

namespace platform {

// FNV-1a (64-bit) over the red, green and blue bytes of 0x??RRGGBB pixels,
// row by row; the alpha byte is left out, as the screen shows none.
class PixelHash {
public:
    void Add(const std::uint32_t* pixels, int count)
    {
        constexpr std::uint64_t prime = 0x100000001b3ull;
        for (int i = 0; i < count; ++i)
            for (int shift = 16; shift >= 0; shift -= 8)
                value_ = (value_ ^ ((pixels[i] >> shift) & 0xFF)) * prime;
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// The hash of a bitmap's pixels (each backend reads its own).
std::uint64_t HashOf(const TBitmap& bitmap);

} // namespace platform
