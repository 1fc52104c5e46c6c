// TCanvas: the system's pen-position drawing over QPainter, and the shape
// stamps that let a bitmap set a recurring shape's pixels without Qt.
#include "platform/qt/Graphics.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

// ---- Shape stamps ----------------------------------------------------------

// Without antialiasing and at whole-pixel coordinates, a line or polygon
// covers the same pixels wherever it is drawn, shifted by its position. The
// canvas therefore has Qt draw each shape once, relative to its first point,
// keeps the pixels it covered as rows of spans, and sets those pixels when
// the same shape is drawn again: a few stores instead of a run of the
// stroker for every arrow and trace segment of every step.
struct ShapeStamp {
    struct Span {
        int y, left, right; // right inclusive
    };
    std::vector<Span> spans;
    QRect bounds; // relative to the shape's first point
};

namespace {

// What a stamp is of: its kind, the pen width, the point count and the
// points relative to the first.
using StampKey = std::array<int, 20>;
constexpr int MaxStampPoints = 8;
constexpr int MaxStampReach = 2048;

// The stamp of a shape whose pixels all lie in `reach` (relative to its
// first point); `draw` draws it on a painter with that point at `origin`.
// The temporaries (the area, the drawing lambda) are taken by value: the
// stamp returned lives in the cache, never in an argument.
template <class F> const ShapeStamp& StampOf(const StampKey& key, QRect reach, F draw)
{
    static std::map<StampKey, ShapeStamp> stamps;
    // A step draws the same few shapes as the one before: those are
    // found without a search.
    static std::array<std::pair<StampKey, const ShapeStamp*>, 4> recent{};
    for (const auto& [k, stamp] : recent)
        if (stamp && k == key)
            return *stamp;
    const auto remember = [&](const ShapeStamp& stamp) -> const ShapeStamp& {
        std::move_backward(recent.begin(), recent.end() - 1, recent.end());
        recent[0] = {key, &stamp};
        return stamp;
    };
    if (const auto it = stamps.find(key); it != stamps.end())
        return remember(it->second);
    if (stamps.size() >= 512) {
        stamps.clear();
        recent.fill({});
    }
    QImage scratch(reach.size(), QImage::Format_RGB32);
    scratch.fill(Qt::black);
    {
        QPainter painter(&scratch);
        draw(painter, -reach.topLeft());
    }
    ShapeStamp stamp;
    const QRgb covered = QColor(Qt::white).rgb();
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x) {
            if (row[x] != covered)
                continue;
            int end = x;
            while (end + 1 < scratch.width() && row[end + 1] == covered)
                ++end;
            stamp.spans.push_back({y + reach.top(), x + reach.left(), end + reach.left()});
            stamp.bounds |= QRect(QPoint(x + reach.left(), y + reach.top()), QPoint(end + reach.left(), y + reach.top()));
            x = end;
        }
    }
    return remember(stamps.emplace(key, std::move(stamp)).first->second);
}

} // namespace

bool TBitmap::Native::Stamp(const ShapeStamp& stamp, QPoint at, QRgb pixel)
{
    if (image_.format() != QImage::Format_RGB32)
        return false;
    const QRect area = stamp.bounds.translated(at) & image_.rect();
    if (area.isEmpty())
        return true;
    BeforeChange(area);
    EndPainting();
    for (const ShapeStamp::Span& span : stamp.spans) {
        const int y = at.y() + span.y;
        const int left = std::max(area.left(), at.x() + span.left);
        const int right = std::min(area.right(), at.x() + span.right);
        if (y < area.top() || y > area.bottom() || left > right)
            continue;
        std::fill_n(reinterpret_cast<QRgb*>(image_.scanLine(y)) + left, right - left + 1, pixel);
    }
    AfterChange(area);
    return true;
}

// ---- TCanvas ---------------------------------------------------------------

TCanvas::TCanvas(TBitmap* target) : target_(target), native_(std::make_unique<Native>()) {}
TCanvas::TCanvas() : native_(std::make_unique<Native>()) {}
TCanvas::~TCanvas() = default;

namespace {

// Draws on what the canvas draws on; a bitmap is told of the area changed.
template <class F> void Paint(TCanvas& canvas, const QRect& changed, F&& draw)
{
    TCanvas::Native& native = canvas.NativePart();
    if (native.painter) {
        draw(*native.painter);
        return;
    }
    if (native.image) {
        if (!native.image->isNull()) {
            QPainter painter(native.image);
            draw(painter);
        }
        return;
    }
    TBitmap* target = canvas.Target();
    if (!target || target->NativePart().image_.isNull())
        return;
    TBitmap::Native& bitmap = target->NativePart();
    const QRect area = changed & bitmap.image_.rect();
    if (area.isEmpty())
        return;
    bitmap.BeforeChange(area);
    draw(bitmap.Painter());
    bitmap.AfterChange(area);
}

QPen MakePen(const TPen& pen)
{
    if (pen.Style == psClear)
        return QPen(Qt::NoPen);
    // Wide pens have round ends and joins, like the system's geometric pens.
    return QPen(ToQColor(pen.Color), pen.Width <= 1 ? 0 : pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = PenPos;
    PenPos = TPoint(x, y);
    const int margin = Pen.Width + 1;
    const int dx = x - from.x, dy = y - from.y;
    if (target_ && Pen.Style == psSolid && Pen.Width <= 16 && std::abs(dx) <= MaxStampReach && std::abs(dy) <= MaxStampReach) {
        const TPen pen = Pen;
        const StampKey key{1, pen.Width <= 1 ? 0 : pen.Width, dx, dy};
        const QRect reach = QRect(QPoint(std::min(0, dx), std::min(0, dy)), QPoint(std::max(0, dx), std::max(0, dy)))
                                .adjusted(-margin, -margin, margin, margin);
        const ShapeStamp& stamp = StampOf(key, reach, [&](QPainter& p, QPoint o) {
            QPen qpen = MakePen(pen);
            qpen.setColor(Qt::white);
            p.setPen(qpen);
            p.drawLine(o.x(), o.y(), o.x() + dx, o.y() + dy);
        });
        if (target_->NativePart().Stamp(stamp, QPoint(from.x, from.y), ToQColor(Pen.Color).rgb()))
            return;
    }
    const QRect changed = QRect(QPoint(std::min(from.x, x), std::min(from.y, y)), QPoint(std::max(from.x, x), std::max(from.y, y)))
                              .adjusted(-margin, -margin, margin, margin);
    Paint(*this, changed, [&](QPainter& p) {
        p.setPen(MakePen(Pen));
        p.drawLine(from.x, from.y, x, y);
    });
}

void TCanvas::FillRect(const TRect& rect)
{
    const QRect r(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (r.isEmpty())
        return;
    if (!native_->painter && target_) {
        target_->NativePart().Fill(r, ToQColor(Brush.Color));
        return;
    }
    Paint(*this, r, [&](QPainter& p) { p.fillRect(r, ToQColor(Brush.Color)); });
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.empty())
        return;
    if (target_ && Pen.Style == psClear && points.size() <= MaxStampPoints) {
        StampKey key{2, static_cast<int>(points.size())};
        QRect reach(0, 0, 1, 1);
        bool near = true;
        for (size_t i = 0; i < points.size(); ++i) {
            const int px = points[i].x - points[0].x, py = points[i].y - points[0].y;
            near = near && std::abs(px) <= MaxStampReach && std::abs(py) <= MaxStampReach;
            key[2 + 2 * i] = px;
            key[3 + 2 * i] = py;
            reach |= QRect(px, py, 1, 1);
        }
        if (near) {
            const ShapeStamp& stamp = StampOf(key, reach.adjusted(-2, -2, 2, 2), [&](QPainter& p, QPoint o) {
                QPolygon poly(static_cast<int>(points.size()));
                for (size_t i = 0; i < points.size(); ++i)
                    poly.setPoint(static_cast<int>(i), o.x() + points[i].x - points[0].x, o.y() + points[i].y - points[0].y);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawPolygon(poly, Qt::OddEvenFill);
            });
            if (target_->NativePart().Stamp(stamp, QPoint(points[0].x, points[0].y), ToQColor(Brush.Color).rgb()))
                return;
        }
    }
    QPolygon poly(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        poly.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    const int margin = Pen.Width + 1;
    Paint(*this, poly.boundingRect().adjusted(-margin, -margin, margin, margin), [&](QPainter& p) {
        p.setPen(MakePen(Pen));
        p.setBrush(ToQColor(Brush.Color));
        p.drawPolygon(poly, Qt::OddEvenFill);
    });
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
    if (!graphic || graphic->Empty())
        return;
    const QRect dest(x, y, graphic->Width(), graphic->Height());
    Paint(*this, dest, [&](QPainter& p) {
        // A graphic may leave its own state on the painter, which the
        // canvas keeps open for the operations that follow.
        p.save();
        platform::Surface surface(p);
        graphic->Draw(surface, TRect(x, y, x + graphic->Width(), y + graphic->Height()));
        p.restore();
    });
}
