#include "core/WmfReader.h"

#include "core/ByteReader.h"
#include "core/MulDiv.h"
#include "core/SysUtils.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace core::wmf {

// What is fatal and what is skipped: damage to the framing - the placeable
// or standard header, a record header, a record size below the 3 words of
// its own header or running past the end, a missing end record - leaves no
// trustworthy way to find the next record, so the whole picture is refused.
// A record whose size is sound but whose content is not (parameters too
// short for its kind, a point count that does not fit, an object index out
// of range or naming an empty slot, a full object table, a zero window
// extent, an unknown fill mode) is skipped, as a GDI playback would fail
// just that call, and the rest of the drawing still shows.

namespace {

constexpr std::size_t PlaceableSize = 22;
constexpr std::size_t HeaderWords = 9;
constexpr std::size_t RecordHeaderBytes = 6;

[[noreturn]] void Fail(const std::string& reason)
{
    throw EInvalidGraphic("Invalid metafile: " + reason);
}

std::string Hex(std::uint32_t value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, static_cast<unsigned>(value));
    return buf;
}

// The record's own content is bad: skip it, keep reading.
struct BadRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Rgb ReadColorRef(ByteReader& r)
{
    Rgb c;
    c.r = r.u8();
    c.g = r.u8();
    c.b = r.u8();
    r.u8(); // reserved
    return c;
}

struct Slot {
    enum Kind : std::uint8_t { Empty, PenObject, BrushObject, Other } kind = Empty;
    Pen pen;
    Brush brush;
};

class Player {
public:
    explicit Player(Metafile& mf) : mf_(mf), table_(mf.objectTableSize)
    {
        // Without window records the drawing's units are those of its box.
        state_.window = {mf.left, mf.top, mf.right - mf.left, mf.bottom - mf.top};
    }

    void Record(std::uint16_t function, ByteReader& p, std::size_t offset)
    {
        switch (function) {
        case META_SETWINDOWORG: {
            const std::int16_t y = p.i16();
            state_.window.orgX = p.i16();
            state_.window.orgY = y;
            break;
        }
        case META_SETWINDOWEXT: {
            const std::int16_t y = p.i16();
            const std::int16_t x = p.i16();
            if (x == 0 || y == 0)
                throw BadRecord("zero window extent");
            state_.window.extX = x;
            state_.window.extY = y;
            break;
        }
        case META_SETPOLYFILLMODE: {
            const std::uint16_t mode = p.u16();
            if (mode == 1)
                state_.fill = FillMode::Alternate;
            else if (mode == 2)
                state_.fill = FillMode::Winding;
            else
                throw BadRecord("unknown fill mode " + std::to_string(mode));
            break;
        }
        case META_CREATEPENINDIRECT: {
            Slot s;
            s.kind = Slot::PenObject;
            const unsigned style = p.u16() & 0x0F;
            s.pen.style = style <= 6 ? static_cast<PenStyle>(style) : PenStyle::Solid;
            s.pen.width = std::abs(static_cast<std::int32_t>(p.i16()));
            p.i16(); // the height of the width point is unused
            s.pen.color = ReadColorRef(p);
            Store(s);
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            Slot s;
            const std::uint16_t style = p.u16();
            s.brush.color = ReadColorRef(p);
            p.u16(); // hatch
            if (style == 0) {
                s.kind = Slot::BrushObject;
            } else if (style == 1) {
                s.kind = Slot::BrushObject;
                s.brush.null = true;
            } else {
                s.kind = Slot::Other;
            }
            Store(s);
            break;
        }
        case META_CREATEFONTINDIRECT:
        case META_CREATEPALETTE:
        case META_CREATEPATTERNBRUSH:
        case META_DIBCREATEPATTERNBRUSH:
        case META_CREATEREGION:
            Store(Slot{Slot::Other, {}, {}});
            break;
        case META_SELECTOBJECT: {
            const Slot& s = table_[Index(p.u16())];
            if (s.kind == Slot::PenObject)
                state_.pen = s.pen;
            else if (s.kind == Slot::BrushObject)
                state_.brush = s.brush;
            break;
        }
        case META_DELETEOBJECT:
            // The device keeps using a deleted pen or brush until another
            // is selected, which the copies in state_ already give.
            table_[Index(p.u16())] = Slot{};
            break;
        case META_POLYGON:
        case META_POLYLINE: {
            const std::int16_t n = p.i16();
            if (n < 0)
                throw BadRecord("negative point count " + std::to_string(n));
            Shape shape = Begin(function == META_POLYGON ? ShapeKind::Polygon : ShapeKind::Polyline, offset);
            ReadPoints(p, static_cast<std::size_t>(n), shape);
            shape.counts.push_back(static_cast<std::uint16_t>(n));
            if (n >= 2)
                mf_.shapes.push_back(std::move(shape));
            break;
        }
        case META_POLYPOLYGON: {
            const std::uint16_t polygons = p.u16();
            if (static_cast<std::size_t>(polygons) * 2 > p.remaining())
                throw BadRecord(std::to_string(polygons) + " polygon counts do not fit the record");
            Shape shape = Begin(ShapeKind::PolyPolygon, offset);
            std::size_t total = 0;
            for (std::uint16_t i = 0; i < polygons; ++i) {
                shape.counts.push_back(p.u16());
                total += shape.counts.back();
            }
            ReadPoints(p, total, shape);
            if (total > 0)
                mf_.shapes.push_back(std::move(shape));
            break;
        }
        default:
            break; // not drawn here; its size field already moved us past it
        }
    }

private:
    struct State {
        Pen pen;     // a new device starts with a black pen one pixel wide
        Brush brush; // and a white brush
        FillMode fill = FillMode::Alternate;
        Window window;
    };

    void Store(const Slot& s)
    {
        for (Slot& slot : table_) {
            if (slot.kind == Slot::Empty) {
                slot = s;
                return;
            }
        }
        throw BadRecord("object table full (" + std::to_string(table_.size()) + " slots)");
    }

    std::size_t Index(std::uint16_t index) const
    {
        if (index >= table_.size())
            throw BadRecord("object index " + std::to_string(index) + " out of range (table of "
                            + std::to_string(table_.size()) + ")");
        if (table_[index].kind == Slot::Empty)
            throw BadRecord("object index " + std::to_string(index) + " names an empty slot");
        return index;
    }

    Shape Begin(ShapeKind kind, std::size_t offset) const
    {
        Shape s;
        s.kind = kind;
        s.pen = state_.pen;
        s.brush = state_.brush;
        s.fill = state_.fill;
        s.window = state_.window;
        s.offset = offset;
        return s;
    }

    static void ReadPoints(ByteReader& p, std::size_t n, Shape& shape)
    {
        if (n > p.remaining() / 4)
            throw BadRecord(std::to_string(n) + " points do not fit the record");
        shape.points.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::int16_t x = p.i16();
            const std::int16_t y = p.i16();
            shape.points.emplace_back(x, y);
        }
    }

    Metafile& mf_;
    std::vector<Slot> table_;
    State state_;
};

void ReadHeaders(ByteReader& r, Metafile& mf)
{
    if (r.size() < PlaceableSize)
        Fail("placeable header truncated (" + std::to_string(r.size()) + " of 22 bytes)");
    std::uint16_t checksum = 0;
    {
        ByteReader words(r.bytes(PlaceableSize - 2));
        while (!words.atEnd())
            checksum ^= words.u16();
    }
    r.seek(0);
    const std::uint32_t key = r.u32();
    if (key != PlaceableKey)
        Fail("not a placeable metafile (key " + Hex(key, 8) + ")");
    r.u16(); // handle, always 0 in a file
    mf.left = r.i16();
    mf.top = r.i16();
    mf.right = r.i16();
    mf.bottom = r.i16();
    mf.unitsPerInch = r.u16();
    r.u32(); // reserved
    const std::uint16_t stored = r.u16();
    if (stored != checksum)
        Fail("placeable header checksum " + Hex(stored, 4) + ", computed " + Hex(checksum, 4));
    if (mf.right <= mf.left || mf.bottom <= mf.top)
        Fail("empty bounding box (" + std::to_string(mf.left) + "," + std::to_string(mf.top) + ")-("
             + std::to_string(mf.right) + "," + std::to_string(mf.bottom) + ")");
    if (mf.unitsPerInch == 0)
        Fail("zero units per inch");

    if (r.remaining() < HeaderWords * 2)
        Fail("metafile header at offset 22 truncated (" + std::to_string(r.remaining()) + " of 18 bytes)");
    const std::uint16_t type = r.u16();
    const std::uint16_t headerWords = r.u16();
    if ((type != 1 && type != 2) || headerWords != HeaderWords)
        Fail("bad metafile header at offset 22 (type " + std::to_string(type) + ", " + std::to_string(headerWords)
             + " words)");
    r.u16(); // version
    r.u32(); // size in words; files often get it wrong, the records are what count
    mf.objectTableSize = r.u16();
    r.u32(); // largest record
    r.u16(); // unused
}

} // namespace

std::size_t Metafile::Count(std::uint16_t function) const
{
    const auto it = recordsByFunction.find(function);
    return it == recordsByFunction.end() ? 0 : it->second;
}

PixelSize Metafile::HundredthsOfMm() const
{
    if (unitsPerInch == 0)
        return {};
    return {MulDiv(right - left, 2540, unitsPerInch),
            MulDiv(bottom - top, 2540, unitsPerInch)};
}

PixelSize Metafile::SizeAtPpi(int pixelsPerInch) const
{
    if (pixelsPerInch <= 0 || right <= left || bottom <= top)
        return {};
    const PixelSize hmm = HundredthsOfMm();
    return {MulDiv(hmm.width, pixelsPerInch, 2540), MulDiv(hmm.height, pixelsPerInch, 2540)};
}

bool IsPlaceable(std::span<const std::uint8_t> bytes) noexcept
{
    return bytes.size() >= 4
        && (std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24)
               == PlaceableKey;
}

Metafile Read(std::span<const std::uint8_t> bytes)
{
    Metafile mf;
    ByteReader r(bytes);
    try {
        ReadHeaders(r, mf);
    } catch (const ParseError& e) {
        Fail(e.what()); // ReadHeaders checks lengths first; kept as a safety net
    }
    Player player(mf);
    for (;;) {
        const std::size_t offset = r.position();
        if (r.atEnd())
            Fail("no end record (data ends at offset " + std::to_string(offset) + ")");
        if (r.remaining() < RecordHeaderBytes)
            Fail("record header at offset " + std::to_string(offset) + " truncated");
        const std::uint32_t words = r.u32();
        const std::uint16_t function = r.u16();
        if (words < RecordHeaderBytes / 2)
            Fail("record at offset " + std::to_string(offset) + " has size " + std::to_string(words) + " words");
        if (std::uint64_t(words) * 2 - RecordHeaderBytes > r.remaining())
            Fail("record at offset " + std::to_string(offset) + " (" + std::to_string(words)
                 + " words) runs past the end of the data");
        ByteReader params = r.sub(std::size_t(words) * 2 - RecordHeaderBytes, "record");
        ++mf.recordCount;
        ++mf.recordsByFunction[function];
        if (function == META_EOF)
            break;
        try {
            player.Record(function, params, offset);
        } catch (const BadRecord& e) {
            mf.skipped.push_back({offset, function, e.what()});
        } catch (const ParseError&) {
            mf.skipped.push_back({offset, function, "parameters too short for the record"});
        }
    }
    return mf;
}

} // namespace core::wmf
