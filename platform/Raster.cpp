// The desktop's coverage rules, taken from how Qt's raster engine draws
// without antialiasing:
// - A one-pixel pen goes through the cosmetic stroker: the end points in
//   26.6 fixed point (truncated), one pixel per step along the major axis
//   in 16.16, both ends included because the caps are not flat.
// - A wider pen is stroked to an outline (the line offset by half the width
//   on both sides, each round end two cubic curves), the curves flattened,
//   the points rounded to 26.6, and the outline filled by the winding rule.
// - A fill (that outline or a polygon) covers the pixels whose centres lie
//   inside, scanned in 16.16 fixed point with the edges' own rounding, and
//   edges that leave the image clipped the way Qt clips them.
// Every step keeps Qt's order of operations: a pixel depends on the last
// bit of some of these numbers.
#include "platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace raster {
namespace {

using Fixed = std::int64_t; // 16.16

struct PointF {
    double x, y;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct Pos26 { // 26.6
    std::int64_t x, y;
};

// Beyond this many pixels the shape is first cut to the image's
// neighbourhood, so that no fixed-point value overflows; Qt cuts far
// shapes too, and nothing of them is visible either way.
constexpr double FarLimit = 1 << 20;
constexpr int MaxPenWidth = 1 << 16;

bool EmptyClip(const TRect& c) { return c.Left >= c.Right || c.Top >= c.Bottom; }

// qRound on x86-64: halves away from zero.
std::int64_t Round(double v) { return static_cast<std::int64_t>(v + std::copysign(0.5, v)); }

Pos26 To26(PointF p) { return {Round(p.x * 64), Round(p.y * 64)}; }

// Gathers single pixels into runs.
class RunJoiner {
public:
    explicit RunJoiner(const SpanSink& sink) : sink_(sink) {}
    ~RunJoiner() { Flush(); }
    void Pixel(int x, int y)
    {
        if (open_ && y == y_ && x == right_ + 1) {
            right_ = x;
            return;
        }
        Flush();
        open_ = true;
        y_ = y;
        left_ = right_ = x;
    }

private:
    void Flush()
    {
        if (open_)
            sink_(y_, left_, right_);
        open_ = false;
    }
    const SpanSink& sink_;
    bool open_ = false;
    int y_ = 0, left_ = 0, right_ = 0;
};

// ---- Filling ---------------------------------------------------------------

// Qt's aliased scan converter: an edge covers the rows whose centres lie in
// (top, bottom], and on a row the pixels from the edge's x + 1/2, floored,
// up to the next edge's. Edges beyond the image's left or right side run
// along that side instead.
class ScanConverter {
public:
    ScanConverter(const TRect& clip, bool oddEven)
        : top_(clip.Top), bottom_(clip.Bottom - 1), leftFP_(Fixed(clip.Left) << 16), rightFP_(Fixed(clip.Right) << 16),
          mask_(oddEven ? 1 : ~0)
    {
    }

    void AddEdge(Pos26 a, Pos26 b)
    {
        int winding = 1;
        if (a.y > b.y) {
            std::swap(a, b);
            winding = -1;
        }
        int iTop = int(std::max<std::int64_t>(top_, (a.y + 32) >> 6));
        int iBottom = int(std::min<std::int64_t>(bottom_, (b.y - 32) >> 6));
        if (iTop > iBottom)
            return;
        const Fixed aFP = 32768 + a.x * 1024;
        if (b.x == a.x) {
            edges_.push_back({std::clamp(aFP, leftFP_, rightFP_), 0, iTop, iBottom, winding});
            return;
        }
        const double slope = double(b.x - a.x) / double(b.y - a.y);
        const Fixed slopeFP = Fixed(slope * 65536.);
        Fixed xFP = aFP + Multiply(slopeFP, Fixed(iTop) * 65536 + 32768 - a.y * 1024);
        if (Clip(xFP, iTop, iBottom, slopeFP, leftFP_, winding))
            return;
        if (Clip(xFP, iTop, iBottom, slopeFP, rightFP_, winding))
            return;
        edges_.push_back({xFP, slopeFP, iTop, iBottom, winding});
    }

    void Emit(const SpanSink& sink)
    {
        if (edges_.empty())
            return;
        int first = bottom_, last = top_;
        for (const Edge& e : edges_) {
            first = std::min(first, e.top);
            last = std::max(last, e.bottom);
        }
        std::vector<std::pair<Fixed, int>> crossings;
        for (int y = first; y <= last; ++y) {
            crossings.clear();
            for (const Edge& e : edges_)
                if (e.top <= y && y <= e.bottom)
                    crossings.emplace_back(e.x + e.delta * (y - e.top), e.winding);
            std::sort(crossings.begin(), crossings.end(),
                      [](const auto& l, const auto& r) { return l.first < r.first; });
            int x = 0, winding = 0;
            for (const auto& [fx, w] : crossings) {
                const int current = int(fx >> 16);
                if ((winding & mask_) && current > x)
                    sink(y, x, current - 1);
                x = current;
                winding += w;
            }
        }
    }

private:
    struct Edge {
        Fixed x, delta;
        int top, bottom, winding;
    };

    static Fixed Multiply(Fixed a, Fixed b) { return (a * b) >> 16; }

    // An edge's part beyond the side at edgeFP becomes a vertical edge on
    // the side; true when nothing of the edge is left to add.
    bool Clip(Fixed& xFP, int& iTop, int& iBottom, Fixed slopeFP, Fixed edgeFP, int winding)
    {
        const bool right = edgeFP == rightFP_;
        if (xFP == edgeFP) {
            if ((slopeFP > 0) ^ right)
                return false;
            edges_.push_back({edgeFP, 0, iTop, iBottom, winding});
            return true;
        }
        const Fixed lastFP = xFP + slopeFP * (iBottom - iTop);
        if (lastFP == edgeFP) {
            if ((slopeFP < 0) ^ right)
                return false;
            edges_.push_back({edgeFP, 0, iTop, iBottom, winding});
            return true;
        }
        if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
            const Fixed deltaY = Fixed(double(edgeFP - xFP) / (double(slopeFP) * (1. / 65536.)));
            if ((xFP < edgeFP) ^ right) {
                // The top of the edge lies beyond the side.
                const int iHeight = int((deltaY + 1) >> 16);
                const int iMiddle = iTop + iHeight;
                edges_.push_back({edgeFP, 0, iTop, iMiddle, winding});
                if (iMiddle == iBottom)
                    return true;
                xFP += slopeFP * (iHeight + 1);
                iTop = iMiddle + 1;
            } else {
                // The bottom does.
                const int iHeight = int(deltaY >> 16);
                const int iMiddle = iTop + iHeight;
                if (iMiddle != iBottom) {
                    edges_.push_back({edgeFP, 0, iMiddle + 1, iBottom, winding});
                    iBottom = iMiddle;
                }
            }
            return false;
        }
        if ((xFP < edgeFP) ^ right) {
            edges_.push_back({edgeFP, 0, iTop, iBottom, winding});
            return true;
        }
        return false;
    }

    int top_, bottom_;
    Fixed leftFP_, rightFP_;
    int mask_;
    std::vector<Edge> edges_;
};

void FillContour(const std::vector<Pos26>& points, bool oddEven, const TRect& clip, const SpanSink& sink)
{
    if (EmptyClip(clip) || points.size() < 2)
        return;
    ScanConverter converter(clip, oddEven);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        converter.AddEdge(points[i], points[i + 1]);
    converter.AddEdge(points.back(), points.front());
    converter.Emit(sink);
}

// The polygon's part inside `area` (Sutherland-Hodgman): what lies outside
// is replaced by runs along the sides, which keeps the fill rule's count
// for every point inside.
std::vector<PointF> CutPolygon(std::vector<PointF> points, double left, double top, double right, double bottom)
{
    const auto cut = [&points](auto inside, auto cross) {
        std::vector<PointF> out;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PointF& p = points[i];
            const PointF& q = points[(i + 1) % points.size()];
            if (inside(p))
                out.push_back(p);
            if (inside(p) != inside(q))
                out.push_back(cross(p, q));
        }
        points = std::move(out);
    };
    const auto atX = [](double x) {
        return [x](PointF p, PointF q) { return PointF{x, p.y + (q.y - p.y) * ((x - p.x) / (q.x - p.x))}; };
    };
    const auto atY = [](double y) {
        return [y](PointF p, PointF q) { return PointF{p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y)), y}; };
    };
    cut([left](PointF p) { return p.x >= left; }, atX(left));
    cut([right](PointF p) { return p.x <= right; }, atX(right));
    cut([top](PointF p) { return p.y >= top; }, atY(top));
    cut([bottom](PointF p) { return p.y <= bottom; }, atY(bottom));
    return points;
}

// ---- Wide lines ------------------------------------------------------------

// QLineF's arithmetic, operation for operation.
struct LineF {
    PointF p1, p2;
    double dx() const { return p2.x - p1.x; }
    double dy() const { return p2.y - p1.y; }
    double Length() const { return std::hypot(dx(), dy()); }
    void Translate(double tx, double ty)
    {
        p1 = {p1.x + tx, p1.y + ty};
        p2 = {p2.x + tx, p2.y + ty};
    }
    void SetLength(double length)
    {
        const double old = Length();
        if (old > 0)
            p2 = {p1.x + length * (dx() / old), p1.y + length * (dy() / old)};
    }
    LineF Normal() const { return {p1, {p1.x + dy(), p1.y + -dx()}}; }
};

struct Bezier {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    // The halves at t = 1/2, the first returned first.
    std::pair<Bezier, Bezier> Split() const
    {
        Bezier a, b;
        double c = (x2 + x3) * .5;
        a.x2 = (x1 + x2) * .5;
        b.x3 = (x3 + x4) * .5;
        a.x1 = x1;
        b.x4 = x4;
        a.x3 = (a.x2 + c) * .5;
        b.x2 = (b.x3 + c) * .5;
        a.x4 = b.x1 = (a.x3 + b.x2) * .5;
        c = (y2 + y3) * .5;
        a.y2 = (y1 + y2) * .5;
        b.y3 = (y3 + y4) * .5;
        a.y1 = y1;
        b.y4 = y4;
        a.y3 = (a.y2 + c) * .5;
        b.y2 = (b.y3 + c) * .5;
        a.y4 = b.y1 = (a.y3 + b.y2) * .5;
        return {a, b};
    }
};

bool FuzzyEqual(double a, double b) { return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b)); }

// The outline of a stroke as Qt's stroker emits it, its curves flattened
// as the raster engine flattens them before filling.
class Outline {
public:
    void MoveTo(PointF p)
    {
        Track(p);
        points_.assign(1, p);
    }
    void LineTo(PointF p)
    {
        Track(p);
        points_.push_back(p);
    }
    void CubicTo(PointF c1, PointF c2, PointF end)
    {
        if (c2 == end)
            back2_ = c1 == end ? back1_ : c1;
        else
            back2_ = c2;
        back1_ = end;
        Flatten({points_.back().x, points_.back().y, c1.x, c1.y, c2.x, c2.y, end.x, end.y});
    }

    // The round end about `focal` from the last point emitted to the start
    // of `next`: two cubics, their control points a circle's (kappa).
    void RoundCap(PointF focal, const LineF& next, double offset)
    {
        constexpr double Kappa = 0.5522847498;
        if (FuzzyEqual(back1_.x, next.p1.x) && FuzzyEqual(back1_.y, next.p1.y))
            return;
        const LineF prev{back2_, back1_};
        LineF l1 = prev;
        const double dot = prev.dx() * next.dx() + prev.dy() * next.dy();
        if (dot > 0)
            l1 = {prev.p2, prev.p1};
        else
            l1.Translate(l1.dx(), l1.dy());
        l1.SetLength(Kappa * offset);
        LineF l2{focal, prev.p2};
        l2.Translate(-l2.dy(), l2.dx());
        l2.SetLength(Kappa * offset);
        CubicTo(l1.p2, l2.p2, l2.p1);
        l2 = {l2.p1, {l2.p1.x - l2.dx(), l2.p1.y - l2.dy()}};
        l1.Translate(next.p1.x - l1.p1.x, next.p1.y - l1.p1.y);
        CubicTo(l2.p2, l1.p2, l1.p1);
    }

    const std::vector<PointF>& Points() const { return points_; }

private:
    void Track(PointF p)
    {
        back2_ = back1_;
        back1_ = p;
    }

    // Subdivision until both control points are within a quarter pixel
    // (relative to the chord's Manhattan length) of the chord, nine levels at
    // most; the first half is taken first.
    void Flatten(const Bezier& curve)
    {
        constexpr double threshold = 0.25;
        Bezier stack[10];
        int levels[10];
        stack[0] = curve;
        levels[0] = 9;
        int top = 0;
        while (top >= 0) {
            const Bezier& b = stack[top];
            const double y4y1 = b.y4 - b.y1, x4x1 = b.x4 - b.x1;
            double l = std::abs(x4x1) + std::abs(y4y1);
            double d;
            if (l > 1.) {
                d = std::abs(x4x1 * (b.y1 - b.y2) - y4y1 * (b.x1 - b.x2))
                    + std::abs(x4x1 * (b.y1 - b.y3) - y4y1 * (b.x1 - b.x3));
            } else {
                d = std::abs(b.x1 - b.x2) + std::abs(b.y1 - b.y2) + std::abs(b.x1 - b.x3) + std::abs(b.y1 - b.y3);
                l = 1.;
            }
            if (d < threshold * l || levels[top] == 0) {
                points_.push_back({b.x4, b.y4});
                --top;
            } else {
                const auto [first, second] = b.Split();
                stack[top] = second;
                stack[top + 1] = first;
                levels[top + 1] = --levels[top];
                ++top;
            }
        }
    }

    std::vector<PointF> points_;
    PointF back1_{0, 0}, back2_{0, 0};
};

// Qt strokes one side forwards, caps the far end, strokes the other side
// backwards and caps the near end; each side is the line moved by its
// normal of half the width.
void WideLine(PointF a, PointF b, int width, const TRect& clip, const SpanSink& sink)
{
    // Qt's stroker leaves out a line of no length, round ends and all.
    if (a == b)
        return;
    const double offset = width / 2.0;
    LineF forward{a, b};
    LineF normal = forward.Normal();
    normal.SetLength(offset);
    forward.Translate(normal.dx(), normal.dy());
    LineF backward{b, a};
    normal = backward.Normal();
    normal.SetLength(offset);
    backward.Translate(normal.dx(), normal.dy());

    Outline outline;
    outline.MoveTo(forward.p1);
    outline.LineTo(forward.p2);
    outline.RoundCap(b, backward, offset);
    outline.LineTo(backward.p2);
    outline.RoundCap(a, forward, offset);

    std::vector<Pos26> points;
    points.reserve(outline.Points().size());
    for (const PointF& p : outline.Points())
        points.push_back(To26(p));
    FillContour(points, false, clip, sink);
}

// The part of the segment inside the area (Liang-Barsky); false if none.
bool CutSegment(PointF& a, PointF& b, double left, double top, double right, double bottom)
{
    double t0 = 0, t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double o[2] = {a.x, a.y};
    const double low[2] = {left, top}, high[2] = {right, bottom};
    for (int i = 0; i < 2; ++i) {
        if (d[i] == 0) {
            if (o[i] < low[i] || o[i] > high[i])
                return false;
            continue;
        }
        double tl = (low[i] - o[i]) / d[i], th = (high[i] - o[i]) / d[i];
        if (tl > th)
            std::swap(tl, th);
        t0 = std::max(t0, tl);
        t1 = std::min(t1, th);
        if (t0 > t1)
            return false;
    }
    const PointF from = a;
    a = {from.x + d[0] * t0, from.y + d[1] * t0};
    b = {from.x + d[0] * t1, from.y + d[1] * t1};
    return true;
}

// ---- One-pixel lines -------------------------------------------------------

int FixedDiv(std::int64_t x, std::int64_t y) { return int((x * 65536) / y); }

// Cuts a segment where its coordinate `a` leaves [lo, hi], moving `b`
// along it, in the order Qt's one-pixel line drawer does (the same bits);
// false when the segment lies wholly outside.
bool CutAxis(double& a1, double& b1, double& a2, double& b2, double lo, double hi)
{
    if (a1 < lo) {
        if (a2 <= lo)
            return false;
        b1 += (b2 - b1) / (a2 - a1) * (lo - a1);
        a1 = lo;
    } else if (a1 > hi) {
        if (a2 >= hi)
            return false;
        b1 += (b2 - b1) / (a2 - a1) * (hi - a1);
        a1 = hi;
    }
    if (a2 < lo) {
        b2 += (b2 - b1) / (a2 - a1) * (lo - a2);
        a2 = lo;
    } else if (a2 > hi) {
        b2 += (b2 - b1) / (a2 - a1) * (hi - a2);
        a2 = hi;
    }
    return true;
}

// Qt's cosmetic stroker, aliased, solid, both caps (round is not flat): the
// line is first cut to one pixel around the image in floating point, which
// moves its start and so can move pixels near the edge.
void ThinLine(double rx1, double ry1, double rx2, double ry2, const TRect& clip, const SpanSink& sink)
{
    const double xmin = clip.Left - 1, xmax = clip.Right + 1;
    const double ymin = clip.Top - 1, ymax = clip.Bottom + 1;
    if (!CutAxis(rx1, ry1, rx2, ry2, xmin, xmax) || !CutAxis(ry1, rx1, ry2, rx2, ymin, ymax))
        return;

    std::int64_t x1 = std::int64_t(rx1 * 64.), y1 = std::int64_t(ry1 * 64.);
    std::int64_t x2 = std::int64_t(rx2 * 64.), y2 = std::int64_t(ry2 * 64.);
    const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
    if (!vertical && x1 == x2)
        return;
    // Step along the major axis (u), the minor one (v) in 16.16.
    if (vertical) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int vinc = FixedDiv(y2 - y1, x2 - x1);
    std::int64_t v = y1 * 1024;
    // Half a pixel more at either end.
    x1 -= 32;
    v -= vinc >> 1;
    x2 += 32;
    std::int64_t u = (x1 + 32) >> 6;
    const std::int64_t us = (x2 + 32) >> 6;
    if (u == us)
        return;
    const int round = vinc > 0 ? 32 : 0;
    v += ((u * 64 + round - x1) * vinc) >> 6;
    RunJoiner runs(sink);
    do {
        const std::int64_t px = vertical ? v >> 16 : u, py = vertical ? u : v >> 16;
        if (px >= clip.Left && px < clip.Right && py >= clip.Top && py < clip.Bottom)
            runs.Pixel(int(px), int(py));
        v += vinc;
    } while (++u < us);
}

} // namespace

void LineSpans(int x0, int y0, int x1, int y1, int penWidth, const TRect& clip, const SpanSink& sink)
{
    if (EmptyClip(clip))
        return;
    if (penWidth <= 1) {
        // A line of no length is the one pixel of its point.
        if (x0 == x1 && y0 == y1) {
            if (x0 >= clip.Left && x0 < clip.Right && y0 >= clip.Top && y0 < clip.Bottom)
                sink(y0, x0, x0);
        } else {
            ThinLine(x0, y0, x1, y1, clip, sink);
        }
        return;
    }
    penWidth = std::min(penWidth, MaxPenWidth);
    PointF a{double(x0), double(y0)}, b{double(x1), double(y1)};
    const auto far = [](PointF p) { return std::abs(p.x) > FarLimit || std::abs(p.y) > FarLimit; };
    if (far(a) || far(b)) {
        const double reach = penWidth + 2;
        if (!CutSegment(a, b, clip.Left - reach, clip.Top - reach, clip.Right + reach, clip.Bottom + reach))
            return;
    }
    WideLine(a, b, penWidth, clip, sink);
}

void PolygonSpans(std::span<const TPoint> points, bool oddEven, const TRect& clip, const SpanSink& sink)
{
    if (points.empty() || EmptyClip(clip))
        return;
    std::vector<PointF> corners;
    corners.reserve(points.size());
    bool far = false;
    for (const TPoint& p : points) {
        corners.push_back({double(p.x), double(p.y)});
        far = far || std::abs(p.x) > FarLimit || std::abs(p.y) > FarLimit;
    }
    if (far)
        corners = CutPolygon(std::move(corners), clip.Left - 2.0, clip.Top - 2.0, clip.Right + 2.0, clip.Bottom + 2.0);
    std::vector<Pos26> outline;
    outline.reserve(corners.size());
    for (const PointF& p : corners)
        outline.push_back(To26(p));
    FillContour(outline, oddEven, clip, sink);
}

} // namespace raster
