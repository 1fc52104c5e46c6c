// The placeable-metafile reader: sizes, the boat drawing's content, and
// damaged files.
#include "core/SysUtils.h"
#include "core/WmfReader.h"
#include "support/WmfBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Expected sizes are the box's extent divided by the units per inch, times 2540 or the screen's
// ppi, rounded to the nearest whole number. For the first case 1485 / 1000 * 96 = 142.56 gives 143
// pixels, and 1485 * 2.54 = 3771.9 gives 3772 hundredths of a millimetre; truncation would fail
// both. The last case has 1587.5, which rounds up to 1588.
TEST(WmfReader, SizeFollowsBoundingBoxAndScreenResolution)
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
    }

    const Bytes boat = BoatBytes();
    // Stops here if the drawing could not be had, since the checks below would then fail for a
    // reason that has nothing to do with sizes.
    ASSERT_FALSE(boat.empty());
    EXPECT_TRUE(wmf::IsPlaceable(boat));
    EXPECT_FALSE(wmf::IsPlaceable(Bytes{'B', 'M', 0, 0}));
    EXPECT_EQ(wmf::Read(boat).SizeAtPpi(96), (wmf::PixelSize{143, 70}));
    EXPECT_EQ(wmf::Read(boat).SizeAtPpi(120), (wmf::PixelSize{178, 87}));
}

TEST(WmfReader, BoatIsTheDescribedDrawing)
{
    const wmf::Metafile mf = wmf::Read(BoatBytes());
    EXPECT_TRUE(mf.skipped.empty());
    EXPECT_EQ(mf.right - mf.left, 1485);
    EXPECT_EQ(mf.bottom - mf.top, 727);
    EXPECT_EQ(mf.unitsPerInch, 1000);
    EXPECT_EQ(mf.Count(wmf::META_SETWINDOWEXT), 1u);
    std::size_t fills = 0, lines = 0, nearBlack = 0;
    for (const wmf::Shape& s : mf.shapes) {
        // One window for all shapes means their coordinates share one scale; it agrees with the
        // single META_SETWINDOWEXT record counted above.
        EXPECT_EQ(s.window, (wmf::Window{0, 0, 16000, 7830}));
        if (s.kind == wmf::ShapeKind::Polyline) {
            ++lines;
            nearBlack += s.pen.color == wmf::Rgb{37, 34, 30};
        } else {
            ++fills;
            // Filled areas carry no outline of their own; the visible lines are separate
            // polylines, counted in the other branch.
            EXPECT_EQ(s.pen.style, wmf::PenStyle::Null) << "at offset " << s.offset;
            EXPECT_FALSE(s.brush.null);
            EXPECT_EQ(s.fill, wmf::FillMode::Alternate);
        }
    }
    EXPECT_GE(fills, 12u);
    EXPECT_GE(lines, 40u);
    // More than 80 per cent, in whole numbers: with 40 lines at least 33 must be near-black.
    EXPECT_GT(nearBlack * 10, lines * 8) << "the thin lines are mostly near-black";
}

// Two kinds of damage are told apart. A broken header or record structure makes Read throw, while
// a record that is well framed but has bad content is skipped, noted with its offset, and reading
// goes on. To prove the latter, each file ends in a good polygon that must survive.
TEST(WmfReader, DamagedInput)
{
    const auto polygon = [](WmfBuilder& b) -> WmfBuilder& {
        return b.Poly(wmf::META_POLYGON, {0, 0, 10, 0, 10, 10});
    };
    std::size_t lastOffset = 0; // of the last record the lambda added
    // Builds a file from the given records plus the closing polygon. lastOffset is taken before
    // the polygon is added, so it names the record under test, or stays 0 when there is none.
    const auto file = [&](auto&& records, bool eof = true) {
        WmfBuilder b;
        records(b);
        lastOffset = b.records.empty() ? 0 : b.Offset(b.records.size() - 1);
        polygon(b);
        return b.Build(eof);
    };
    const auto noRecords = [](WmfBuilder&) {};
    // The 22-byte placeable header and the 18-byte metafile header come first.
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
    // One byte short of the 22-byte placeable header.
    cases.push_back({"short placeable header", Bytes(valid.begin(), valid.begin() + 21), "placeable header truncated",
                     nullptr});
    {
        Bytes b = valid;
        b[0] ^= 1;
        // The checksum covers the header fields, so it is renewed after a change to them;
        // otherwise the case could be refused for its checksum and not for the wrong key.
        WmfBuilder::FixChecksum(b);
        cases.push_back({"wrong key", b, "not a placeable metafile", nullptr});
    }
    {
        Bytes b = valid;
        // Byte 20 belongs to the checksum itself, which is left wrong on purpose.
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
        // The header size in words, normally 9. It lies outside the placeable header, so the
        // checksum needs no renewal.
        Put16(b, 24, 8);
        cases.push_back({"wrong header size", b, "bad metafile header", nullptr});
    }
    {
        Bytes b = valid;
        // A record's size is a 32-bit count of 16-bit words, low half first. A size of 0 would
        // never move the reader on to the next record.
        Put16(b, firstRecord, 0);
        cases.push_back({"record size 0", b, "record at offset 40 has size 0", nullptr});
    }
    {
        Bytes b = valid;
        // The size and function fields alone take 3 words.
        Put16(b, firstRecord, 2);
        cases.push_back({"record size below its header", b, "has size 2", nullptr});
    }
    {
        Bytes b = valid;
        Put16(b, firstRecord + 2, 0x1000); // 2^28 words
        cases.push_back({"record past the end", b, "runs past the end", nullptr});
    }
    // Removes the 6-byte end record and the last 2 bytes of the polygon; the next case leaves just
    // half of the end record.
    cases.push_back({"record cut short", Bytes(valid.begin(), valid.end() - 8), "runs past the end", nullptr});
    cases.push_back({"record header cut short", Bytes(valid.begin(), valid.end() - 3), "record header at offset",
                     nullptr});
    cases.push_back({"no end record", file(noRecords, false), "no end record", nullptr});

    const auto skip = [&](const char* name, auto&& records, const char* reason) {
        // The file is built first because that call sets lastOffset, which the case then stores as
        // the expected offset.
        Bytes bytes = file(records);
        cases.push_back({name, std::move(bytes), nullptr, reason, lastOffset});
    };
    skip("point count beyond the record", [](WmfBuilder& b) { b.Add(wmf::META_POLYGON, {4, 0, 0, 10, 0, 10, 10}); },
         "4 points do not fit");
    skip("negative point count", [](WmfBuilder& b) { b.Add(wmf::META_POLYLINE, {-2, 0, 0, 1, 1}); },
         "negative point count");
    skip("polygon counts beyond the record", [](WmfBuilder& b) { b.Add(wmf::META_POLYPOLYGON, {3, 3, 3}); },
         "3 polygon counts do not fit");
    // Two polygons of 3 and 40000 points are declared, but just three points follow.
    skip("polypolygon points beyond the record",
         [](WmfBuilder& b) { b.Add(wmf::META_POLYPOLYGON, {2, 3, 40000, 0, 0, 1, 0, 1, 1}); }, "points do not fit");
    skip("select out of range", [](WmfBuilder& b) { b.Select(4); }, "object index 4 out of range");
    skip("select a deleted object", [](WmfBuilder& b) { b.Brush(1, 2, 3).Delete(0).Select(0); }, "empty slot");
    skip("delete out of range", [](WmfBuilder& b) { b.Delete(60000); }, "out of range");
    skip("object table overflow",
         [](WmfBuilder& b) {
             // With room for one object the brush takes the table's one slot and the pen finds
             // none.
             b.objects = 1;
             b.Brush(1, 2, 3).Pen(0, 0, 1, 2, 3);
         },
         "object table full");
    skip("pen record too short", [](WmfBuilder& b) { b.Add(wmf::META_CREATEPENINDIRECT, {0, 1}); },
         "parameters too short");
    skip("zero window extent", [](WmfBuilder& b) { b.Add(wmf::META_SETWINDOWEXT, {0, 100}); }, "zero window extent");
    skip("unknown fill mode", [](WmfBuilder& b) { b.Add(wmf::META_SETPOLYFILLMODE, {7}); }, "unknown fill mode");
    // A null reason next to a null error means the record is passed over without an entry in
    // skipped.
    skip("unknown record", [](WmfBuilder& b) { b.Add(0x0999, {1, 2, 3}); }, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            try {
                wmf::Read(c.bytes);
                // ADD_FAILURE does not leave the test, so the remaining cases still run.
                ADD_FAILURE() << "loaded";
            } catch (const EInvalidGraphic& e) {
                EXPECT_NE(e.Message.find(c.error), std::string::npos) << e.Message;
            }
            continue;
        }
        const wmf::Metafile mf = wmf::Read(c.bytes);
        if (c.skipReason) {
            // An assertion, because the lines below index the first entry.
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

}
