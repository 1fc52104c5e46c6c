// Reader of placeable Windows metafiles (the 16-bit WMF with the 22-byte
// placeable header in front). It parses and validates the whole file once,
// resolving the object table, the window and the fill mode into each
// shape, so that a player replays plain values without further checks.
#pragma once

#include "core/Types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace core::wmf {

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;

// Record functions (the 16-bit RecordFunction word).
enum Function : std::uint16_t {
    META_EOF = 0x0000,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_DELETEOBJECT = 0x01F0,
    META_SELECTOBJECT = 0x012D,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_POLYPOLYGON = 0x0538,
    // Objects not drawn here but still taking a slot in the object table.
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEPALETTE = 0x00F7,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_CREATEREGION = 0x06FF,
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The low nibble of a pen's style word; unknown styles read as Solid.
enum class PenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null, InsideFrame };

struct Pen {
    PenStyle style = PenStyle::Solid;
    std::int32_t width = 0; // logical units; 0 is one device pixel
    Rgb color{};
};

// Solid or null. Pattern and hatched brushes, fonts, palettes and regions
// take a slot in the object table; selecting one leaves pen and brush as
// they were.
struct Brush {
    bool null = false;
    Rgb color{255, 255, 255};
};

enum class FillMode : std::uint8_t { Alternate, Winding };

// Logical window mapped onto the destination rectangle. Extents are never 0.
struct Window {
    std::int32_t orgX = 0, orgY = 0, extX = 1, extY = 1;
    friend bool operator==(const Window&, const Window&) = default;
};

enum class ShapeKind : std::uint8_t { Polygon, PolyPolygon, Polyline };

// One drawing record with the device state in force when it was played.
struct Shape {
    ShapeKind kind = ShapeKind::Polygon;
    std::vector<TPoint> points;        // every vertex, polygon after polygon
    std::vector<std::uint16_t> counts; // vertices per polygon (one entry unless PolyPolygon)
    Pen pen;
    Brush brush;
    FillMode fill = FillMode::Alternate;
    Window window;
    std::size_t offset = 0; // of its record in the file
};

// A record of a valid file that was left out because its own content is bad.
struct SkippedRecord {
    std::size_t offset = 0;
    std::uint16_t function = 0;
    std::string reason;
};

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct Metafile {
    // Placeable header.
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint16_t unitsPerInch = 0;
    // Standard header.
    std::uint16_t objectTableSize = 0;

    std::vector<Shape> shapes;
    std::vector<SkippedRecord> skipped;
    std::size_t recordCount = 0;                      // every record read, the end record included
    std::map<std::uint16_t, std::size_t> recordsByFunction;

    std::size_t Count(std::uint16_t function) const;

    // The bounding box in 0.01 mm and then in pixels at ppi, each step
    // rounded to the nearest whole number as a 64-bit MulDiv does:
    // 1485x727 at 1000 per inch -> 3772x1847 -> 143x70 at 96, 178x87 at 120.
    PixelSize HundredthsOfMm() const;
    PixelSize SizeAtPpi(int pixelsPerInch) const;
};

// True when the bytes start with the placeable key.
bool IsPlaceable(std::span<const std::uint8_t> bytes) noexcept;

// Parses a whole placeable metafile. Throws EInvalidGraphic (SysUtils.h)
// with the reason and the offset of the damage.
Metafile Read(std::span<const std::uint8_t> bytes);

} // namespace core::wmf
