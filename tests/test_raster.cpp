// The shared rasteriser against QPainter: every shape is drawn by Qt the way
// the desktop's canvas draws it (platform/qt/Canvas.cpp) and by the
// rasteriser, and the two images must be the same to the pixel.
#include "platform/Raster.h"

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
constexpr QRgb Ink = 0xFF000000;

QImage Blank(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

QImage QtLine(QSize size, QPoint a, QPoint b, int width)
{
    QImage image = Blank(size);
    QPainter p(&image);
    p.setPen(QPen(QColor(Qt::black), width <= 1 ? 0 : width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a.x(), a.y(), b.x(), b.y());
    return image;
}

QImage QtPolygon(QSize size, const std::vector<TPoint>& points, Qt::FillRule rule = Qt::OddEvenFill)
{
    QImage image = Blank(size);
    QPolygon polygon(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Qt::black));
    p.drawPolygon(polygon, rule);
    return image;
}

// The rasteriser's runs set on a blank image; runs outside the image, empty
// or overlapping ones are counted as faults.
struct Painted {
    QImage image;
    int faults = 0;
};

template <class Draw> Painted Ours(QSize size, Draw draw)
{
    Painted out{Blank(size)};
    const TRect clip(0, 0, size.width(), size.height());
    draw(clip, [&out, size](int y, int left, int right) {
        if (y < 0 || y >= size.height() || left < 0 || right >= size.width() || left > right) {
            ++out.faults;
            return;
        }
        auto* row = reinterpret_cast<QRgb*>(out.image.scanLine(y));
        for (int x = left; x <= right; ++x) {
            if (row[x] == Ink)
                ++out.faults;
            row[x] = Ink;
        }
    });
    return out;
}

Painted OurLine(QSize size, QPoint a, QPoint b, int width)
{
    return Ours(size, [&](const TRect& clip, const raster::SpanSink& sink) {
        raster::LineSpans(a.x(), a.y(), b.x(), b.y(), width, clip, sink);
    });
}

Painted OurPolygon(QSize size, const std::vector<TPoint>& points, bool oddEven = true)
{
    return Ours(size, [&](const TRect& clip, const raster::SpanSink& sink) {
        raster::PolygonSpans(points, oddEven, clip, sink);
    });
}

// Empty when the images are the same, else how many pixels differ and the
// first few of them (Q: Qt covers it, R: the rasteriser does).
std::string Difference(const QImage& qt, const Painted& ours)
{
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
            if (qt.pixel(x, y) != ours.image.pixel(x, y)) {
                if (++count <= 6)
                    out << " (" << x << "," << y << ")" << (qt.pixel(x, y) == Ink ? "Q" : "R");
            }
    if (count == 0 && ours.faults == 0)
        return {};
    std::ostringstream head;
    head << count << " pixels differ" << out.str();
    if (ours.faults)
        head << ", " << ours.faults << " faulty runs";
    return head.str();
}

std::string Describe(QPoint a, QPoint b, int width)
{
    std::ostringstream out;
    out << "line (" << a.x() << "," << a.y() << ")-(" << b.x() << "," << b.y() << ") width " << width;
    return out.str();
}

std::string Describe(const std::vector<TPoint>& points)
{
    std::ostringstream out;
    out << "polygon";
    for (const TPoint& p : points)
        out << " (" << p.x << "," << p.y << ")";
    return out.str();
}

// Collects the mismatches of one table: all are counted, the first few
// reported in full.
class Tally {
public:
    void Check(const std::string& shape, const std::string& difference)
    {
        ++cases_;
        if (difference.empty())
            return;
        if (++mismatches_ <= 10)
            ADD_FAILURE() << shape << ": " << difference;
    }
    ~Tally()
    {
        EXPECT_EQ(mismatches_, 0) << "of " << cases_ << " shapes";
        // A table that drew nothing would prove nothing.
        EXPECT_GT(cases_, 0);
    }

private:
    int cases_ = 0;
    int mismatches_ = 0;
};

void CheckLine(Tally& tally, QSize size, QPoint a, QPoint b, int width)
{
    tally.Check(Describe(a, b, width), Difference(QtLine(size, a, b, width), OurLine(size, a, b, width)));
}

void CheckPolygon(Tally& tally, QSize size, const std::vector<TPoint>& points)
{
    tally.Check(Describe(points), Difference(QtPolygon(size, points), OurPolygon(size, points)));
}

const int Widths[] = {1, 2, 3};

// ---- Lines -----------------------------------------------------------------

class LineTable : public testing::TestWithParam<int> {};

// Every direction and length up to 40 pixels, inside the image.
TEST_P(LineTable, EveryShortLineMatchesQt)
{
    const int width = GetParam();
    const QSize size(90, 90);
    const QPoint from(45, 45);
    Tally tally;
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -40; dx <= 40; ++dx)
            CheckLine(tally, size, from, from + QPoint(dx, dy), width);
}

// The same at other places: the coverage moves with the line.
TEST_P(LineTable, ShortLinesElsewhereMatchQt)
{
    const int width = GetParam();
    std::mt19937 random(7 + width);
    std::uniform_int_distribution<int> place(45, 84), step(-40, 40);
    const QSize size(130, 130);
    Tally tally;
    for (int i = 0; i < 2000; ++i) {
        const QPoint from(place(random), place(random));
        CheckLine(tally, size, from, from + QPoint(step(random), step(random)), width);
    }
}

// Long lines anywhere, most of them leaving the image.
TEST_P(LineTable, LongLinesMatchQt)
{
    const int width = GetParam();
    std::mt19937 random(11 + width);
    std::uniform_int_distribution<int> startX(-100, 420), startY(-100, 340), step(-800, 800);
    const QSize size(320, 240);
    Tally tally;
    for (int i = 0; i < 400; ++i) {
        const QPoint from(startX(random), startY(random));
        CheckLine(tally, size, from, from + QPoint(step(random), step(random)), width);
    }
}

// Lines along, across and just beyond every side and corner of the image:
// where Qt's clipping of a line or an outline shows.
TEST_P(LineTable, LinesAtTheSidesMatchQt)
{
    const int width = GetParam();
    const QSize size(40, 30);
    std::mt19937 random(13 + width);
    std::uniform_int_distribution<int> near(-4, 4), along(-60, 100);
    const QPoint corners[] = {{0, 0}, {39, 0}, {0, 29}, {39, 29}, {40, 30}, {-1, -1}};
    Tally tally;
    for (int edge = -3; edge <= 3; ++edge) {
        CheckLine(tally, size, {edge, -10}, {edge, 40}, width);
        CheckLine(tally, size, {39 + edge, -10}, {39 + edge, 40}, width);
        CheckLine(tally, size, {-10, edge}, {50, edge}, width);
        CheckLine(tally, size, {-10, 29 + edge}, {50, 29 + edge}, width);
    }
    for (int i = 0; i < 1500; ++i) {
        const QPoint corner = corners[i % 6];
        const QPoint a = corner + QPoint(near(random), near(random));
        const QPoint b = i % 2 ? QPoint(along(random), along(random)) : corner + QPoint(near(random), near(random));
        CheckLine(tally, size, a, b, width);
    }
}

// Pens the program does not use but the desktop draws the same way (its
// stamps go up to 16): the round ends are then curves of many segments.
class WidePenTable : public testing::TestWithParam<int> {};

TEST_P(WidePenTable, ShortLinesMatchQt)
{
    const int width = GetParam();
    const QSize size(84, 84);
    const QPoint from(42, 42);
    Tally tally;
    for (int dy = -24; dy <= 24; ++dy)
        for (int dx = -24; dx <= 24; ++dx)
            CheckLine(tally, size, from, from + QPoint(dx, dy), width);
    std::mt19937 random(23 + width);
    std::uniform_int_distribution<int> start(-30, 110), step(-300, 300);
    for (int i = 0; i < 300; ++i) {
        const QPoint a(start(random), start(random));
        CheckLine(tally, size, a, a + QPoint(step(random), step(random)), width);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, WidePenTable, testing::Values(4, 5, 6, 7, 8, 10, 13, 16),
                         [](const testing::TestParamInfo<int>& info) { return "Pen" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Widths, LineTable, testing::ValuesIn(Widths),
                         [](const testing::TestParamInfo<int>& info) { return "Pen" + std::to_string(info.param); });

// ---- Polygons --------------------------------------------------------------

// The arrow heads of the strip: corners at the tip plus whole parts of
// 8·(cos, sin) of the direction and of it turned by 120° and 240°, for many
// directions, at the centre and across the sides of the image.
TEST(RasterPolygon, ArrowHeadsMatchQt)
{
    const QSize size(48, 40);
    const TPoint tips[] = {{24, 20}, {0, 20}, {47, 20}, {24, 0}, {24, 39}, {2, 3}, {45, 37}, {-5, 20}, {52, 42}};
    Tally tally;
    for (int step = 0; step < 720; ++step) {
        const double theta = step * (2 * M_PI / 720);
        std::vector<TPoint> offsets;
        for (int k = 0; k < 3; ++k) {
            const double alpha = theta + k * (2 * M_PI / 3);
            offsets.emplace_back(int(std::trunc(std::cos(alpha) * 8)), int(std::trunc(std::sin(alpha) * 8)));
        }
        for (const TPoint& tip : tips) {
            std::vector<TPoint> corners;
            for (const TPoint& o : offsets)
                corners.emplace_back(tip.x + o.x, tip.y + o.y);
            CheckPolygon(tally, size, corners);
        }
    }
}

// Small polygons of 3 to 8 corners, crossing themselves as they come.
TEST(RasterPolygon, RandomSmallPolygonsMatchQt)
{
    const QSize size(64, 64);
    std::mt19937 random(17);
    std::uniform_int_distribution<int> corners(3, 8), centre(-8, 72), spread(-20, 20);
    Tally tally;
    for (int i = 0; i < 3000; ++i) {
        const TPoint c(centre(random), centre(random));
        std::vector<TPoint> points;
        for (int n = corners(random); n > 0; --n)
            points.emplace_back(c.x + spread(random), c.y + spread(random));
        CheckPolygon(tally, size, points);
    }
}

// Larger ones reaching far beyond the image.
TEST(RasterPolygon, WidePolygonsMatchQt)
{
    const QSize size(64, 64);
    std::mt19937 random(19);
    std::uniform_int_distribution<int> corners(3, 8), spread(-300, 360);
    Tally tally;
    for (int i = 0; i < 1000; ++i) {
        std::vector<TPoint> points;
        for (int n = corners(random); n > 0; --n)
            points.emplace_back(spread(random), spread(random));
        CheckPolygon(tally, size, points);
    }
}

// Shapes with no area and the smallest ones, which draw nothing or a pixel
// or two; the rectangle that Qt fills as a rectangle.
TEST(RasterPolygon, DegenerateShapesMatchQt)
{
    const QSize size(20, 20);
    const std::vector<std::vector<TPoint>> shapes = {
        {{5, 5}},
        {{5, 5}, {12, 9}},
        {{5, 5}, {12, 9}, {5, 5}},
        {{2, 2}, {8, 8}, {14, 14}},
        {{3, 3}, {3, 3}, {3, 3}},
        {{3, 3}, {4, 3}, {4, 4}},
        {{3, 3}, {4, 3}, {4, 4}, {3, 4}},
        {{3, 3}, {10, 3}, {10, 8}, {3, 8}},
        {{10, 8}, {3, 8}, {3, 3}, {10, 3}},
        {{0, 0}, {20, 0}, {20, 20}, {0, 20}},
        {{-5, -5}, {25, -5}, {25, 25}, {-5, 25}},
        {{2, 2}, {18, 18}, {18, 2}, {2, 18}},
        {{10, 0}, {20, 10}, {10, 20}, {0, 10}},
    };
    Tally tally;
    for (const auto& shape : shapes)
        CheckPolygon(tally, size, shape);
}

// The winding rule agrees too, on a star that crosses itself.
TEST(RasterPolygon, WindingRuleMatchesQt)
{
    const QSize size(40, 40);
    const std::vector<TPoint> star = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    const QImage qt = QtPolygon(size, star, Qt::WindingFill);
    EXPECT_EQ(Difference(qt, OurPolygon(size, star, false)), "");
    // The two rules differ on this star, so the rule is not ignored.
    EXPECT_NE(Difference(qt, OurPolygon(size, star, true)), "");
}

TEST(RasterPolygon, NoPointsDrawNothing)
{
    const Painted out = OurPolygon({10, 10}, {});
    EXPECT_EQ(Difference(Blank({10, 10}), out), "");
}

// ---- Bad input -------------------------------------------------------------

// Coordinates far beyond any image: the runs stay inside it, and what shows
// is what Qt shows.
TEST(RasterBadInput, FarLinesStayInsideAndMatchQt)
{
    const QSize size(50, 40);
    const int far = 2'000'000'000;
    const QPoint ends[][2] = {
        {{-far, 10}, {far, 12}},      {{25, -far}, {26, far}}, {{-far, -far}, {far, far}},
        {{10, 10}, {far, 11}},        {{10, 10}, {-far, -far + 7}}, {{far, far}, {far - 5, far}},
        {{-far, 39}, {far, 0}},       {{3, 4}, {3, far}},
    };
    for (const int width : Widths) {
        Tally tally;
        for (const auto& line : ends)
            CheckLine(tally, size, line[0], line[1], width);
    }
}

TEST(RasterBadInput, FarPolygonsStayInsideAndMatchQt)
{
    const QSize size(50, 40);
    const int far = 2'000'000'000;
    const std::vector<std::vector<TPoint>> shapes = {
        {{-far, -far}, {far, -far}, {far, far}, {-far, far}},
        {{-far, 5}, {far, 20}, {25, 30}},
        {{far, far}, {far - 3, far}, {far, far - 3}},
        {{10, 10}, {-far, 20}, {far, 30}, {20, -far}},
    };
    Tally tally;
    for (const auto& shape : shapes)
        CheckPolygon(tally, size, shape);
}

// Nothing is given outside an empty or a shifted image rectangle.
TEST(RasterBadInput, RunsStayInsideTheClip)
{
    int outside = 0, inside = 0;
    const TRect clip(-7, 100, 13, 117);
    const raster::SpanSink count = [&](int y, int left, int right) {
        const bool ok = y >= clip.Top && y < clip.Bottom && left >= clip.Left && right < clip.Right && left <= right;
        ++(ok ? inside : outside);
    };
    for (const int width : {0, 1, 2, 3, 40})
        for (int dy = -30; dy <= 30; dy += 3)
            raster::LineSpans(2, 108, 2 + 2 * dy, 108 + dy, width, clip, count);
    const TPoint triangle[] = {{-20, 90}, {30, 110}, {0, 130}};
    raster::PolygonSpans(triangle, true, clip, count);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);

    int any = 0;
    const raster::SpanSink none = [&](int, int, int) { ++any; };
    raster::LineSpans(0, 0, 10, 10, 2, TRect(5, 5, 5, 20), none);
    raster::PolygonSpans(triangle, true, TRect(0, 0, 0, 0), none);
    EXPECT_EQ(any, 0);
}

} // namespace
