#include "platform/Metafile.h"

#include "platform/qt/Graphics.h"

#include "platform/MetafilePlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wmf = core::wmf;

namespace {

QColor ToColor(const wmf::Rgb& c)
{
    return QColor(c.r, c.g, c.b);
}

Qt::PenStyle ToPenStyle(wmf::PenStyle style)
{
    switch (style) {
    case wmf::PenStyle::Dash: return Qt::DashLine;
    case wmf::PenStyle::Dot: return Qt::DotLine;
    case wmf::PenStyle::DashDot: return Qt::DashDotLine;
    case wmf::PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case wmf::PenStyle::Null: return Qt::NoPen;
    case wmf::PenStyle::Solid:
    case wmf::PenStyle::InsideFrame: break;
    }
    return Qt::SolidLine;
}

// One shape ready to paint: geometry in window units, colours resolved.
struct Item {
    wmf::ShapeKind kind = wmf::ShapeKind::Polygon;
    QPolygon polygon;  // Polygon and Polyline
    QPainterPath path; // PolyPolygon, its fill rule set
    Qt::FillRule rule = Qt::OddEvenFill;
    Qt::PenStyle penStyle = Qt::SolidLine;
    int penWidth = 0; // window units
    QColor penColor;
    QColor brushColor; // invalid for a null brush
    std::size_t window = 0;
};

QPolygon ToPolygon(const TPoint* points, std::size_t n)
{
    QPolygon poly(static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i)
        poly.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    return poly;
}

struct Playback {
    wmf::Metafile drawing;
    std::vector<wmf::Window> windows; // distinct windows, in order of use
    std::vector<Item> items;

    explicit Playback(wmf::Metafile mf) : drawing(std::move(mf))
    {
        items.reserve(drawing.shapes.size());
        for (const wmf::Shape& s : drawing.shapes) {
            Item it;
            it.kind = s.kind;
            it.rule = s.fill == wmf::FillMode::Alternate ? Qt::OddEvenFill : Qt::WindingFill;
            it.penStyle = ToPenStyle(s.pen.style);
            it.penWidth = s.pen.width;
            it.penColor = ToColor(s.pen.color);
            if (!s.brush.null && s.kind != wmf::ShapeKind::Polyline)
                it.brushColor = ToColor(s.brush.color);
            if (s.kind == wmf::ShapeKind::PolyPolygon) {
                it.path.setFillRule(it.rule);
                std::size_t first = 0;
                for (std::uint16_t n : s.counts) {
                    it.path.addPolygon(ToPolygon(s.points.data() + first, n));
                    it.path.closeSubpath();
                    first += n;
                }
            } else {
                it.polygon = ToPolygon(s.points.data(), s.points.size());
            }
            if (windows.empty() || !(windows.back() == s.window))
                windows.push_back(s.window);
            it.window = windows.size() - 1;
            items.push_back(std::move(it));
        }
    }
};

} // namespace

struct TMetafile::Native {
    // Immutable after loading, so clones share it.
    std::shared_ptr<const Playback> playback;
    // The drawing rendered at the last size drawn (GUI thread only).
    mutable QImage cache;
};

namespace {

void Play(const Playback& playback, QPainter& painter, const QRect& dest);

} // namespace

TMetafile::TMetafile(std::unique_ptr<Native> native, int width, int height)
    : native_(std::move(native)), width_(width), height_(height)
{
}

TMetafile::~TMetafile() = default;

std::unique_ptr<TMetafile> TMetafile::FromBytes(std::span<const std::uint8_t> bytes)
{
    return FromBytes(bytes, ScreenPixelsPerInch());
}

std::unique_ptr<TMetafile> TMetafile::FromBytes(std::span<const std::uint8_t> bytes, int pixelsPerInch)
{
    auto native = std::make_unique<Native>();
    native->playback = std::make_shared<const Playback>(wmf::Read(bytes));
    const wmf::PixelSize size = native->playback->drawing.SizeAtPpi(pixelsPerInch);
    return std::unique_ptr<TMetafile>(new TMetafile(std::move(native), size.width, size.height));
}

std::unique_ptr<TGraphic> TMetafile::Clone() const
{
    return std::unique_ptr<TMetafile>(new TMetafile(std::make_unique<Native>(*native_), width_, height_));
}

const wmf::Metafile& TMetafile::Drawing() const
{
    return native_->playback->drawing;
}

void TMetafile::Draw(platform::Surface& surface, const TRect& destRect) const
{
    QPainter& painter = surface.painter;
    const QRect dest = ToQRect(destRect);
    QImage& cache_ = native_->cache;
    if (dest.isEmpty())
        return;
    // At whole device pixels the drawing comes out the same at any
    // position, so it is played once per size and scale and blitted; the
    // boat is redrawn on every animation step. In a scaled window it is
    // played at the device's resolution, so its lines stay sharp.
    const qreal scale = DeviceScale(painter);
    const QPointF at = painter.deviceTransform().map(QPointF(dest.topLeft()));
    const QSizeF deviceSize = QSizeF(dest.size()) * scale;
    const auto whole = [](qreal v) { return v == std::floor(v); };
    if (scale > 0 && whole(at.x()) && whole(at.y()) && whole(deviceSize.width()) && whole(deviceSize.height())) {
        if (cache_.size() != deviceSize.toSize() || cache_.devicePixelRatio() != scale) {
            cache_ = QImage(deviceSize.toSize(), QImage::Format_ARGB32_Premultiplied);
            cache_.setDevicePixelRatio(scale);
            cache_.fill(Qt::transparent);
            QPainter p(&cache_);
            Play(*native_->playback, p, QRect(QPoint(0, 0), dest.size()));
        }
        painter.drawImage(dest.topLeft(), cache_);
        return;
    }
    Play(*native_->playback, painter, dest);
}

namespace {

void Play(const Playback& playback, QPainter& painter, const QRect& dest)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QTransform outer = painter.transform();
    // Pen widths are device pixels: the device's own scale counts (an
    // image drawn at twice the resolution), not only the painter's.
    const QTransform device = painter.deviceTransform();
    const double outerScale = std::hypot(device.m11(), device.m12());

    // Per window: the mapping onto dest and the pixel width of one unit.
    struct Mapping {
        QTransform transform;
        double unit;
    };
    std::vector<Mapping> mappings;
    mappings.reserve(playback.windows.size());
    for (const wmf::Window& w : playback.windows) {
        const auto m = platform::metafile::MapWindow(w, dest.x(), dest.y(), dest.width(), dest.height());
        const QTransform t(m.sx, 0, 0, m.sy, m.dx, m.dy);
        mappings.push_back({t * outer, std::abs(m.sx) * outerScale});
    }
    const double maxPenWidth = platform::metafile::MaxPenWidth(dest.width(), dest.height(), outerScale);

    std::size_t current = mappings.size();
    for (const Item& it : playback.items) {
        if (it.window != current) {
            current = it.window;
            painter.setTransform(mappings[current].transform);
        }
        if (it.penStyle == Qt::NoPen) {
            painter.setPen(Qt::NoPen);
        } else {
            // Only one-pixel pens keep their dashes on a GDI device.
            const int width = platform::metafile::DevicePenWidth(it.penWidth, mappings[current].unit, maxPenWidth);
            QPen pen(it.penColor, width, width == 1 ? it.penStyle : Qt::SolidLine,
                     // A one-pixel line leaves out its last pixel.
                     width == 1 ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
            pen.setCosmetic(true);
            painter.setPen(pen);
        }
        if (it.brushColor.isValid())
            painter.setBrush(it.brushColor);
        else
            painter.setBrush(Qt::NoBrush);
        switch (it.kind) {
        case wmf::ShapeKind::Polygon: painter.drawPolygon(it.polygon, it.rule); break;
        case wmf::ShapeKind::PolyPolygon: painter.drawPath(it.path); break;
        case wmf::ShapeKind::Polyline: painter.drawPolyline(it.polygon); break;
        }
    }
    painter.restore();
}

} // namespace
