// The placeable-metafile reader and player: size, playback pixels, the
// boat resource, and damaged files.
#include "platform/Metafile.h"
#include "platform/qt/Graphics.h"
#include "core/SysUtils.h"
#include "core/WmfReader.h"
#include "support/WmfBuilder.h"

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


namespace {

QImage Render(const TGraphic& g, QSize imageSize, const QRect& dest, QColor background)
{
    QImage img(imageSize, QImage::Format_ARGB32);
    img.fill(background);
    QPainter p(&img);
    platform::Surface surface(p);
    g.Draw(surface, ToTRect(dest));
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

TEST(Metafile, PictureTakesTheReadersSizeAtTheScreenResolution)
{
    for (auto [ppi, w, h] : {std::tuple{96, 143, 70}, std::tuple{120, 178, 87}}) {
        const auto g = TMetafile::FromBytes(BoatBytes(), ppi);
        EXPECT_EQ(g->Width(), w) << ppi;
        EXPECT_EQ(g->Height(), h) << ppi;
        EXPECT_EQ(g->Drawing().SizeAtPpi(ppi), (wmf::PixelSize{w, h}));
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
        platform::Surface surface(p);
        g->Draw(surface, TRect(5, 5, 65, 35));
    }
    EXPECT_EQ(scaled, img);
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

TEST(Metafile, DamagedHeaderIsAnInvalidGraphic)
{
    WmfBuilder b;
    b.inch = 0;
    EXPECT_THROW(TMetafile::FromBytes(b.Build(), 96), EInvalidGraphic);
    Bytes truncated = b.Build();
    truncated.resize(10);
    EXPECT_THROW(TMetafile::FromBytes(truncated, 96), EInvalidGraphic);
}
