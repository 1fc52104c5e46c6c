// The placeable-metafile reader and player: size, playback pixels, the
// boat resource, and damaged files.
#include "Metafile.h"
#include "SysUtils.h"
#include "WmfReader.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace wmf = platform::wmf;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds a placeable metafile record by record, parameters as 16-bit words.
struct WmfBuilder {
    std::int16_t left = 0, top = 0, right = 60, bottom = 30;
    std::uint16_t inch = 96;
    std::uint16_t objects = 4;
    std::vector<std::pair<std::uint16_t, std::vector<int>>> records;

    WmfBuilder& Add(std::uint16_t function, std::vector<int> words)
    {
        records.emplace_back(function, std::move(words));
        return *this;
    }
    WmfBuilder& Pen(int style, int width, int r, int g, int b)
    {
        return Add(wmf::META_CREATEPENINDIRECT, {style, width, 0, r | (g << 8), b});
    }
    WmfBuilder& Brush(int r, int g, int b) { return Add(wmf::META_CREATEBRUSHINDIRECT, {0, r | (g << 8), b, 0}); }
    WmfBuilder& Select(int i) { return Add(wmf::META_SELECTOBJECT, {i}); }
    WmfBuilder& Delete(int i) { return Add(wmf::META_DELETEOBJECT, {i}); }
    WmfBuilder& Poly(std::uint16_t function, std::initializer_list<int> xy)
    {
        std::vector<int> w{int(xy.size() / 2)};
        w.insert(w.end(), xy);
        return Add(function, w);
    }
    // Polygons as lists of x, y pairs.
    WmfBuilder& PolyPolygon(std::initializer_list<std::vector<int>> polys)
    {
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
        FixChecksum(out);
        put16(1);
        put16(9);
        put16(0x0300);
        put32(0); // size in words: not checked
        put16(objects);
        put32(0);
        put16(0);
        auto all = records;
        if (eof)
            all.emplace_back(wmf::META_EOF, std::vector<int>{});
        for (const auto& [function, words] : all) {
            put32(std::uint32_t(3 + words.size()));
            put16(function);
            for (int w : words)
                put16(w);
        }
        return out;
    }

    static void FixChecksum(Bytes& b)
    {
        std::uint16_t sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= std::uint16_t(b[i] | (b[i + 1] << 8));
        b[20] = std::uint8_t(sum & 0xFF);
        b[21] = std::uint8_t(sum >> 8);
    }
};

void Put16(Bytes& b, std::size_t at, int v)
{
    b[at] = std::uint8_t(v & 0xFF);
    b[at + 1] = std::uint8_t((v >> 8) & 0xFF);
}

Bytes BoatBytes()
{
#ifdef KVARLET_SOURCE_DIR
    const std::filesystem::path root = KVARLET_SOURCE_DIR;
#else
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
#endif
    std::ifstream f(root / "resources/pictures/boat.wmf", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

QImage Render(const TGraphic& g, QSize imageSize, const QRect& dest, QColor background)
{
    QImage img(imageSize, QImage::Format_ARGB32);
    img.fill(background);
    QPainter p(&img);
    g.Draw(p, dest);
    return img;
}

std::string Hex(QRgb c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08X", c);
    return buf;
}

#define EXPECT_PIXEL(img, x, y, color) \
    EXPECT_EQ(Hex((img).pixel((x), (y))), Hex((color))) << "at (" << (x) << ", " << (y) << ")"

constexpr QRgb Clear = 0x00000000;

} // namespace

TEST(Metafile, SizeFollowsBoundingBoxAndScreenResolution)
{
    struct Case {
        int left, top, right, bottom, inch, ppi;
        wmf::PixelSize hmm, px;
    };
    const Case cases[] = {
        {0, 0, 1485, 727, 1000, 96, {3772, 1847}, {143, 70}},
        {0, 0, 1485, 727, 1000, 120, {3772, 1847}, {178, 87}},
        // Only the box's extent counts, not where it lies.
        {-300, 100, 1185, 827, 1000, 96, {3772, 1847}, {143, 70}},
        {0, 0, 60, 30, 96, 96, {1588, 794}, {60, 30}},
    };
    for (const Case& c : cases) {
        WmfBuilder b;
        b.left = std::int16_t(c.left);
        b.top = std::int16_t(c.top);
        b.right = std::int16_t(c.right);
        b.bottom = std::int16_t(c.bottom);
        b.inch = std::uint16_t(c.inch);
        const Bytes bytes = b.Build();
        const wmf::Metafile mf = wmf::Read(bytes);
        EXPECT_EQ(mf.HundredthsOfMm(), c.hmm) << c.right - c.left << "x" << c.bottom - c.top;
        EXPECT_EQ(mf.SizeAtPpi(c.ppi), c.px) << c.ppi << " ppi";
        const auto graphic = TMetafile::FromBytes(bytes, c.ppi);
        EXPECT_EQ(graphic->Width(), c.px.width);
        EXPECT_EQ(graphic->Height(), c.px.height);
    }

    const Bytes boat = BoatBytes();
    ASSERT_FALSE(boat.empty());
    EXPECT_TRUE(wmf::IsPlaceable(boat));
    EXPECT_FALSE(wmf::IsPlaceable(Bytes{'B', 'M', 0, 0}));
    for (auto [ppi, w, h] : {std::tuple{96, 143, 70}, std::tuple{120, 178, 87}}) {
        const auto g = TMetafile::FromBytes(boat, ppi);
        EXPECT_EQ(g->Width(), w) << ppi;
        EXPECT_EQ(g->Height(), h) << ppi;
    }
}

// Window (1000, 2000) + 60x30 drawn at twice its size into (10, 10):
// a window point (x, y) lands on pixel (10 + 2(x-1000), 10 + 2(y-2000)).
TEST(Metafile, PlaybackMapsWindowAndHonoursObjectsPensAndFillModes)
{
    WmfBuilder b;
    b.Add(wmf::META_SETWINDOWORG, {2000, 1000}).Add(wmf::META_SETWINDOWEXT, {30, 60});
    b.Brush(220, 0, 0)              // slot 0
        .Pen(5, 0, 0, 0, 0)         // slot 1: null
        .Pen(0, 0, 0, 0, 0)         // slot 2: black, one pixel
        .Pen(0, 2, 0, 0, 0);        // slot 3: black, two units
    b.Select(2).Poly(wmf::META_POLYLINE, {1002, 2024, 1056, 2024});
    b.Select(3).Poly(wmf::META_POLYLINE, {1002, 2028, 1056, 2028});
    // A square with a square hole, even-odd, after a visible pen was in use.
    b.Select(1).Select(0).Add(wmf::META_SETPOLYFILLMODE, {1});
    b.PolyPolygon({{1002, 2002, 1018, 2002, 1018, 2018, 1002, 2018}, {1006, 2006, 1014, 2006, 1014, 2014, 1006, 2014}});
    // The freed slot 0 is the lowest free one, so the new brush takes it.
    b.Delete(0).Brush(0, 0, 200).Select(0);
    b.Poly(wmf::META_POLYGON, {1022, 2002, 1036, 2002, 1036, 2018, 1022, 2018});
    // The same nested squares in winding mode: no hole.
    b.Delete(0).Brush(0, 160, 0).Select(0).Add(wmf::META_SETPOLYFILLMODE, {2});
    b.PolyPolygon({{1040, 2002, 1056, 2002, 1056, 2018, 1040, 2018}, {1044, 2006, 1052, 2006, 1052, 2014, 1044, 2014}});

    const auto g = TMetafile::FromBytes(b.Build(), 96);
    ASSERT_TRUE(g->Drawing().skipped.empty()) << g->Drawing().skipped.front().reason;
    ASSERT_EQ(g->Width(), 60);
    const QImage img = Render(*g, {140, 80}, QRect(10, 10, 120, 60), Qt::transparent);

    const QRgb red = qRgb(220, 0, 0), blue = qRgb(0, 0, 200), green = qRgb(0, 160, 0), black = qRgb(0, 0, 0);
    EXPECT_PIXEL(img, 16, 30, red);   // ring
    EXPECT_PIXEL(img, 30, 30, Clear); // hole
    EXPECT_PIXEL(img, 12, 30, Clear); // outside
    EXPECT_PIXEL(img, 54, 14, blue);  // null pen: its edges are fill, not outline
    EXPECT_PIXEL(img, 54, 30, blue);
    EXPECT_PIXEL(img, 53, 30, Clear);
    EXPECT_PIXEL(img, 82, 30, Clear);
    EXPECT_PIXEL(img, 92, 30, green);
    EXPECT_PIXEL(img, 106, 30, green); // winding fills the inner square
    EXPECT_PIXEL(img, 60, 58, black);  // width 0: one pixel
    EXPECT_PIXEL(img, 60, 57, Clear);
    EXPECT_PIXEL(img, 60, 59, Clear);
    int thick = 0; // width 2 at scale 2: four pixels
    for (int y = 60; y < 72; ++y)
        thick += img.pixel(60, y) == black;
    EXPECT_EQ(thick, 4);
    EXPECT_PIXEL(img, 0, 0, Clear);
    EXPECT_PIXEL(img, 139, 79, Clear);

    // A clone paints the same pixels, and so does a painter that scales
    // (as on a high-density screen) a destination half the size.
    const auto copy = g->Clone();
    EXPECT_EQ(Render(*copy, {140, 80}, QRect(10, 10, 120, 60), Qt::transparent), img);
    QImage scaled(140, 80, QImage::Format_ARGB32);
    scaled.fill(Qt::transparent);
    {
        QPainter p(&scaled);
        p.scale(2, 2);
        g->Draw(p, QRect(5, 5, 60, 30));
    }
    EXPECT_EQ(scaled, img);
}

TEST(Metafile, BoatIsTheDescribedDrawing)
{
    const auto g = TMetafile::FromBytes(BoatBytes(), 96);
    const wmf::Metafile& mf = g->Drawing();
    EXPECT_TRUE(mf.skipped.empty());
    EXPECT_EQ(mf.right - mf.left, 1485);
    EXPECT_EQ(mf.bottom - mf.top, 727);
    EXPECT_EQ(mf.unitsPerInch, 1000);
    EXPECT_EQ(mf.Count(wmf::META_SETWINDOWEXT), 1u);
    std::size_t fills = 0, lines = 0, nearBlack = 0;
    for (const wmf::Shape& s : mf.shapes) {
        EXPECT_EQ(s.window, (wmf::Window{0, 0, 16000, 7830}));
        if (s.kind == wmf::ShapeKind::Polyline) {
            ++lines;
            nearBlack += s.pen.color == wmf::Rgb{37, 34, 30};
        } else {
            ++fills;
            EXPECT_EQ(s.pen.style, wmf::PenStyle::Null) << "at offset " << s.offset;
            EXPECT_FALSE(s.brush.null);
            EXPECT_EQ(s.fill, wmf::FillMode::Alternate);
        }
    }
    EXPECT_GE(fills, 12u);
    EXPECT_GE(lines, 40u);
    EXPECT_GT(nearBlack * 10, lines * 8) << "the thin lines are mostly near-black";
}

TEST(Metafile, BoatPaintsTheShipAndNothingAroundIt)
{
    const auto g = TMetafile::FromBytes(BoatBytes(), 96);
    const QRgb back = qRgb(255, 0, 255);
    const QImage img = Render(*g, {143, 70}, QRect(0, 0, 143, 70), back);
    // Window (x, y) is pixel (x * 143 / 16000, y * 70 / 7830).
    EXPECT_PIXEL(img, 71, 65, qRgb(166, 36, 28));  // (8000, 7330): the red hull
    EXPECT_PIXEL(img, 71, 57, qRgb(22, 20, 18));   // (8000, 6430): the waterline stripe
    EXPECT_PIXEL(img, 71, 51, qRgb(255, 255, 255)); // (8000, 5760): the white hull side
    EXPECT_PIXEL(img, 42, 24, qRgb(86, 187, 237)); // (4755, 2740): an upper-deck window
    for (auto [x, y] : {std::pair{0, 0}, {142, 0}, {0, 69}, {142, 69}, {30, 5}, {120, 20}, {3, 62}, {135, 66}})
        EXPECT_PIXEL(img, x, y, back);
    int untouched = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            untouched += img.pixel(x, y) == back;
    EXPECT_GT(untouched, img.width() * img.height() / 3) << "the picture paints no background";

    // Drawn again at twice the size, it is played anew at that size.
    const QImage big = Render(*g, {286, 140}, QRect(0, 0, 286, 140), back);
    EXPECT_PIXEL(big, 143, 131, qRgb(166, 36, 28));
    EXPECT_PIXEL(big, 85, 49, qRgb(86, 187, 237));
    EXPECT_PIXEL(big, 284, 138, back);
}

// Damaged files: framing damage refuses the picture; a bad record inside
// a sound file is skipped and the drawing goes on.
TEST(Metafile, DamagedInput)
{
    const auto polygon = [](WmfBuilder& b) -> WmfBuilder& {
        return b.Poly(wmf::META_POLYGON, {0, 0, 10, 0, 10, 10});
    };
    std::size_t lastOffset = 0; // of the last record the lambda added
    const auto file = [&](auto&& records, bool eof = true) {
        WmfBuilder b;
        records(b);
        lastOffset = b.records.empty() ? 0 : b.Offset(b.records.size() - 1);
        polygon(b);
        return b.Build(eof);
    };
    const auto noRecords = [](WmfBuilder&) {};
    constexpr std::size_t firstRecord = 40;

    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;      // substring of the load error, or null
        const char* skipReason; // substring of the one skipped record's reason
        std::size_t badOffset = 0;
    };
    std::vector<Case> cases;
    const Bytes valid = file(noRecords);

    cases.push_back({"empty", {}, "placeable header truncated", nullptr});
    cases.push_back({"short placeable header", Bytes(valid.begin(), valid.begin() + 21), "placeable header truncated",
                     nullptr});
    {
        Bytes b = valid;
        b[0] ^= 1;
        WmfBuilder::FixChecksum(b);
        cases.push_back({"wrong key", b, "not a placeable metafile", nullptr});
    }
    {
        Bytes b = valid;
        b[20] ^= 0x40;
        cases.push_back({"bad checksum", b, "checksum", nullptr});
    }
    {
        Bytes b = valid;
        Put16(b, 14, 0);
        WmfBuilder::FixChecksum(b);
        cases.push_back({"zero units per inch", b, "zero units per inch", nullptr});
    }
    {
        Bytes b = valid;
        Put16(b, 10, -5); // right left of left
        WmfBuilder::FixChecksum(b);
        cases.push_back({"empty box", b, "empty bounding box", nullptr});
    }
    cases.push_back({"short metafile header", Bytes(valid.begin(), valid.begin() + 32), "offset 22 truncated",
                     nullptr});
    {
        Bytes b = valid;
        Put16(b, 24, 8);
        cases.push_back({"wrong header size", b, "bad metafile header", nullptr});
    }
    {
        Bytes b = valid;
        Put16(b, firstRecord, 0);
        cases.push_back({"record size 0", b, "record at offset 40 has size 0", nullptr});
    }
    {
        Bytes b = valid;
        Put16(b, firstRecord, 2);
        cases.push_back({"record size below its header", b, "has size 2", nullptr});
    }
    {
        Bytes b = valid;
        Put16(b, firstRecord + 2, 0x1000); // 2^28 words
        cases.push_back({"record past the end", b, "runs past the end", nullptr});
    }
    cases.push_back({"record cut short", Bytes(valid.begin(), valid.end() - 8), "runs past the end", nullptr});
    cases.push_back({"record header cut short", Bytes(valid.begin(), valid.end() - 3), "record header at offset",
                     nullptr});
    cases.push_back({"no end record", file(noRecords, false), "no end record", nullptr});

    const auto skip = [&](const char* name, auto&& records, const char* reason) {
        Bytes bytes = file(records);
        cases.push_back({name, std::move(bytes), nullptr, reason, lastOffset});
    };
    skip("point count beyond the record", [](WmfBuilder& b) { b.Add(wmf::META_POLYGON, {4, 0, 0, 10, 0, 10, 10}); },
         "4 points do not fit");
    skip("negative point count", [](WmfBuilder& b) { b.Add(wmf::META_POLYLINE, {-2, 0, 0, 1, 1}); },
         "negative point count");
    skip("polygon counts beyond the record", [](WmfBuilder& b) { b.Add(wmf::META_POLYPOLYGON, {3, 3, 3}); },
         "3 polygon counts do not fit");
    skip("polypolygon points beyond the record",
         [](WmfBuilder& b) { b.Add(wmf::META_POLYPOLYGON, {2, 3, 40000, 0, 0, 1, 0, 1, 1}); }, "points do not fit");
    skip("select out of range", [](WmfBuilder& b) { b.Select(4); }, "object index 4 out of range");
    skip("select a deleted object", [](WmfBuilder& b) { b.Brush(1, 2, 3).Delete(0).Select(0); }, "empty slot");
    skip("delete out of range", [](WmfBuilder& b) { b.Delete(60000); }, "out of range");
    skip("object table overflow",
         [](WmfBuilder& b) {
             b.objects = 1;
             b.Brush(1, 2, 3).Pen(0, 0, 1, 2, 3);
         },
         "object table full");
    skip("pen record too short", [](WmfBuilder& b) { b.Add(wmf::META_CREATEPENINDIRECT, {0, 1}); },
         "parameters too short");
    skip("zero window extent", [](WmfBuilder& b) { b.Add(wmf::META_SETWINDOWEXT, {0, 100}); }, "zero window extent");
    skip("unknown fill mode", [](WmfBuilder& b) { b.Add(wmf::META_SETPOLYFILLMODE, {7}); }, "unknown fill mode");
    skip("unknown record", [](WmfBuilder& b) { b.Add(0x0999, {1, 2, 3}); }, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            try {
                wmf::Read(c.bytes);
                ADD_FAILURE() << "loaded";
            } catch (const EInvalidGraphic& e) {
                EXPECT_NE(e.Message.find(c.error), std::string::npos) << e.Message;
            }
            continue;
        }
        const wmf::Metafile mf = wmf::Read(c.bytes);
        if (c.skipReason) {
            ASSERT_EQ(mf.skipped.size(), 1u);
            EXPECT_NE(mf.skipped[0].reason.find(c.skipReason), std::string::npos) << mf.skipped[0].reason;
            EXPECT_EQ(mf.skipped[0].offset, c.badOffset);
        } else {
            EXPECT_TRUE(mf.skipped.empty());
        }
        // The polygon after the bad record is still read.
        ASSERT_EQ(mf.shapes.size(), 1u);
        EXPECT_EQ(mf.shapes[0].points.size(), 3u);
    }

    EXPECT_THROW(TMetafile::FromBytes(cases[2].bytes, 96), EInvalidGraphic);
}
