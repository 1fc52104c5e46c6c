// Builders of test inputs for the metafile reader: a placeable metafile
// written record by record, and the program's own boat drawing.
#pragma once

#include "core/WmfReader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace wmf = core::wmf;
using Bytes = std::vector<std::uint8_t>;

// Builds a placeable metafile record by record, parameters as 16-bit words.
struct WmfBuilder {
    std::int16_t left = 0, top = 0, right = 60, bottom = 30;
    std::uint16_t inch = 96;
    // Goes into the header as it stands; Build does not count it from the records.
    std::uint16_t objects = 4;
    std::vector<std::pair<std::uint16_t, std::vector<int>>> records;

    // Words stay ints here and are cut to their low 16 bits in Build, so -1 is written as 0xFFFF.
    WmfBuilder& Add(std::uint16_t function, std::vector<int> words)
    {
        records.emplace_back(function, std::move(words));
        return *this;
    }
    WmfBuilder& Pen(int style, int width, int r, int g, int b)
    {
        // Red is the low byte and green the high byte of one word, blue has the next: r 255, g 128
        // gives 0x80FF. The 0 is the unused y of the width.
        return Add(wmf::META_CREATEPENINDIRECT, {style, width, 0, r | (g << 8), b});
    }
    WmfBuilder& Brush(int r, int g, int b) { return Add(wmf::META_CREATEBRUSHINDIRECT, {0, r | (g << 8), b, 0}); }
    WmfBuilder& Select(int i) { return Add(wmf::META_SELECTOBJECT, {i}); }
    WmfBuilder& Delete(int i) { return Add(wmf::META_DELETEOBJECT, {i}); }
    WmfBuilder& Poly(std::uint16_t function, std::initializer_list<int> xy)
    {
        // The point count comes first: six numbers give 3, then the six.
        std::vector<int> w{int(xy.size() / 2)};
        w.insert(w.end(), xy);
        return Add(function, w);
    }
    // Polygons as lists of x, y pairs.
    WmfBuilder& PolyPolygon(std::initializer_list<std::vector<int>> polys)
    {
        // All the point counts precede all the points, hence two loops: two triangles give 2, 3,
        // 3, then twelve coordinates.
        std::vector<int> w{int(polys.size())};
        for (const auto& p : polys)
            w.push_back(int(p.size() / 2));
        for (const auto& p : polys)
            w.insert(w.end(), p.begin(), p.end());
        return Add(wmf::META_POLYPOLYGON, w);
    }

    // Byte offset of record i.
    std::size_t Offset(std::size_t i) const
    {
        // The placeable header takes 22 bytes and the standard one 18. A record is 6 bytes plus 2
        // per word, so after a Pen (5 words) record 1 starts at 56. With i equal to the record
        // count this is where the end record goes.
        std::size_t at = 40;
        for (std::size_t k = 0; k < i; ++k)
            at += 6 + 2 * records[k].second.size();
        return at;
    }

    Bytes Build(bool eof = true) const
    {
        Bytes out;
        auto put16 = [&](int v) {
            out.push_back(std::uint8_t(v & 0xFF));
            out.push_back(std::uint8_t((v >> 8) & 0xFF));
        };
        auto put32 = [&](std::uint32_t v) {
            put16(int(v & 0xFFFF));
            put16(int(v >> 16));
        };
        put32(wmf::PlaceableKey);
        for (int w : {0, int(left), int(top), int(right), int(bottom), int(inch), 0, 0})
            put16(w);
        put16(0); // checksum, set below
        // Needs the 22 bytes written so far, as it fills in the last two.
        FixChecksum(out);
        put16(1);
        put16(9);
        put16(0x0300);
        put32(0); // size in words: not checked
        put16(objects);
        put32(0);
        put16(0);
        // A copy, so that the end record never stays in the builder.
        auto all = records;
        if (eof)
            all.emplace_back(wmf::META_EOF, std::vector<int>{});
        for (const auto& [function, words] : all) {
            // The size counts itself (2 words) and the function (1).
            put32(std::uint32_t(3 + words.size()));
            put16(function);
            for (int w : words)
                put16(w);
        }
        return out;
    }

    // XORs the ten words before the checksum; call it again after changing any of those bytes.
    static void FixChecksum(Bytes& b)
    {
        std::uint16_t sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= std::uint16_t(b[i] | (b[i + 1] << 8));
        b[20] = std::uint8_t(sum & 0xFF);
        b[21] = std::uint8_t(sum >> 8);
    }
};

// Overwrites two bytes in place, low byte first; at + 1 must lie inside b.
inline void Put16(Bytes& b, std::size_t at, int v)
{
    b[at] = std::uint8_t(v & 0xFF);
    b[at + 1] = std::uint8_t((v >> 8) & 0xFF);
}

// Empty if the file cannot be opened.
inline Bytes BoatBytes()
{
    const std::filesystem::path root = KVARLET_SOURCE_DIR;
    std::ifstream f(root / "resources/pictures/boat.wmf", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
