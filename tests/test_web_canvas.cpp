// The pixel graphics' canvas (platform/PixelGraphics.cpp, the browser's and
// Windows', built natively here) against QPainter: the strip's arrows and the
// graphs' axes and traces, drawn through the canvas as the program draws them,
// set the pixels that the desktop sets with Qt and its pens.
#include "platform/PixelGraphics.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr QRgb Paper = 0xFFFFFFFF;

struct Stroke {
    TPoint from, to;
    int width;
};

// What Qt covers: the lines with the desktop's pen, the heads filled without
// one. The desktop sets every such shape as Qt covers it on an image large
// enough for all of it (its stamps), cut to the bitmap only then: so here,
// on an image with a wide margin, the bitmap's part taken out at the end.
QImage QtDrawing(QSize size, const std::vector<Stroke>& lines, const std::vector<std::vector<TPoint>>& heads, QRgb ink)
{
    constexpr int m = 200;
    QImage image(size + QSize(2 * m, 2 * m), QImage::Format_RGB32);
    image.fill(Paper);
    {
        QPainter p(&image);
        for (const Stroke& s : lines) {
            p.setPen(QPen(QColor(ink), s.width <= 1 ? 0 : s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(s.from.x + m, s.from.y + m, s.to.x + m, s.to.y + m);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(ink));
        for (const auto& head : heads) {
            QPolygon polygon;
            for (const TPoint& c : head)
                polygon << QPoint(c.x + m, c.y + m);
            p.drawPolygon(polygon, Qt::OddEvenFill);
        }
    }
    return image.copy(m, m, size.width(), size.height());
}

// The same through the browser's canvas on a white bitmap; each line is
// drawn from the pen's place, as LineTo does.
std::unique_ptr<TBitmap> WebDrawing(QSize size, const std::vector<Stroke>& lines,
                                    const std::vector<std::vector<TPoint>>& heads, TColor ink)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(size.width(), size.height());
    TCanvas* canvas = bitmap->Canvas();
    canvas->Pen.Color = ink;
    for (const Stroke& s : lines) {
        canvas->Pen.Width = s.width;
        canvas->MoveTo(s.from.x, s.from.y);
        canvas->LineTo(s.to.x, s.to.y);
    }
    canvas->Pen.Style = psClear;
    canvas->Brush.Color = ink;
    for (const auto& head : heads)
        canvas->Polygon(head);
    return bitmap;
}

// Empty when the pixels agree, else the count and the first few that differ.
std::string Difference(const QImage& qt, const TBitmap& web)
{
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x) {
            const QRgb expected = qt.pixel(x, y);
            const std::uint32_t got = PixelsOf(web).Row(y)[x];
            if (expected != got && ++count <= 6)
                out << " (" << x << "," << y << ") Qt " << std::hex << expected << " web " << got << std::dec;
        }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ" + out.str();
}

// The arrow head's corners for a direction, as the strip works them out.
std::vector<TPoint> Head(TPoint tip, double theta)
{
    std::vector<TPoint> corners;
    for (int k = 0; k < 3; ++k) {
        const double alpha = theta + k * (2 * M_PI / 3);
        corners.emplace_back(tip.x + int(std::trunc(std::cos(alpha) * 8)), tip.y + int(std::trunc(std::sin(alpha) * 8)));
    }
    return corners;
}

// Arrows of every direction and length up to 60, at the middle and over the
// sides of the strip, one bitmap each.
TEST(WebCanvas, ArrowsMatchQt)
{
    const QSize size(120, 40);
    std::mt19937 random(29);
    std::uniform_int_distribution<int> x(-10, 130), y(-10, 50), step(-60, 60);
    int mismatches = 0, cases = 0;
    for (int i = 0; i < 1500; ++i) {
        const TPoint from(x(random), y(random));
        const TPoint to(from.x + step(random), from.y + step(random) / 3);
        const double theta = std::atan2(double(to.y - from.y), double(to.x - from.x));
        const std::vector<Stroke> lines = {{from, to, 2}};
        const std::vector<std::vector<TPoint>> heads = {Head(to, theta < 0 ? theta + 2 * M_PI : theta)};
        const std::string diff = Difference(QtDrawing(size, lines, heads, qRgb(0, 0, 0)), *WebDrawing(size, lines, heads, clBlack));
        ++cases;
        if (!diff.empty() && ++mismatches <= 10)
            ADD_FAILURE() << "arrow (" << from.x << "," << from.y << ")-(" << to.x << "," << to.y << "): " << diff;
    }
    EXPECT_EQ(mismatches, 0) << "of " << cases << " arrows";
}

// A graph: the axes of pen 3 from side to side, a trace of pen 2 in short
// steps, also leaving the panel, and one-pixel lines, all on one bitmap.
TEST(WebCanvas, GraphsMatchQt)
{
    const QSize size(221, 161);
    for (const TPoint origin : {TPoint(20, 140), TPoint(110, 80), TPoint(0, 160), TPoint(220, 0)}) {
        std::vector<Stroke> lines = {{{origin.x, 0}, {origin.x, size.height()}, 3},
                                     {{0, origin.y}, {size.width(), origin.y}, 3}};
        TPoint at(origin.x, origin.y - 37);
        for (int t = 1; t <= 60; ++t) {
            const TPoint next(origin.x + t * 4, origin.y - int(std::trunc(37 + 0.09 * t * t)));
            lines.push_back({at, next, 2});
            at = next;
        }
        for (int k = 0; k < 24; ++k)
            lines.push_back({{origin.x, origin.y}, {origin.x + int(70 * std::cos(k * 0.27)), origin.y - int(70 * std::sin(k * 0.27))}, 1});
        EXPECT_EQ(Difference(QtDrawing(size, lines, {}, qRgb(255, 0, 0)), *WebDrawing(size, lines, {}, clRed)), "")
            << "origin (" << origin.x << "," << origin.y << ")";
    }
}

} // namespace
