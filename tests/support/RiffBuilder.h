// Builds RIFF WAVE images byte by byte for the reader's and the sound
// service's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace riff {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A chunk with the pad byte an odd body needs (unless told not to add it).
// declared overrides the size field, for chunks that lie about their size.
inline Bytes chunk(std::string_view id, const Bytes& body, std::optional<std::uint32_t> declared = {}, bool pad = true)
{
    Bytes b(id.begin(), id.end());
    put32(b, declared.value_or(std::uint32_t(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2 != 0)
        b.push_back(0);
    return b;
}

inline Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * align);
    put16(b, align);
    put16(b, bits);
    return b;
}

} // namespace riff
