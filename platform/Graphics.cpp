#include "platform/Graphics.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstring>

int ScreenPixelsPerInch()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen())
            return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return 96;
}

QColor ToQColor(TColor color)
{
    if (color < 0) {
        // The classic system colours; the program's own colours are all RGB.
        switch (static_cast<std::uint32_t>(color) & 0xFF) {
        case 5: return QColor(255, 255, 255);   // clWindow
        case 8: return QColor(0, 0, 0);         // clWindowText
        case 15: return QColor(240, 240, 240);  // clBtnFace
        case 18: return QColor(0, 0, 0);        // clBtnText
        default: return QColor(0, 0, 0);
        }
    }
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

namespace {

QImage DecodeImage(std::span<const std::uint8_t> bytes, const char* format, const char* kind)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(String("Invalid ") + kind + " image: " + reader.errorString().toStdString());
    return image.convertToFormat(QImage::Format_RGB32);
}

// Unscaled where the sizes match: the fast path of every repaint.
void DrawImage(QPainter& painter, const QRect& dest, const QImage& image)
{
    if (dest.size() == image.size())
        painter.drawImage(dest.topLeft(), image);
    else
        painter.drawImage(dest, image);
}

} // namespace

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
template <class F> const ShapeStamp& StampOf(const StampKey& key, const QRect& reach, F&& draw)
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

// ---- TBitmap ---------------------------------------------------------------

namespace {

// The bitmaps with changes not yet reported. Only the GUI thread draws.
std::vector<TBitmap*>& PendingBitmaps()
{
    static std::vector<TBitmap*> pending;
    return pending;
}

// Flushes each time the event loop wakes or is about to wait: after a
// handler has drawn and before the loop delivers the paints it asks for.
void WatchEventLoop()
{
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || dispatcher == watched)
        return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, &FlushCanvasChanges);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &FlushCanvasChanges);
}

// The smallest rectangle inside `area` holding every pixel that differs
// between two images of the same size and 32-bit format.
QRect Differences(const QImage& a, const QImage& b, const QRect& area)
{
    int top = -1, bottom = -1, left = area.right() + 1, right = area.left() - 1;
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y)) + area.left();
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y)) + area.left();
        if (std::memcmp(ra, rb, rowBytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int l = 0;
        while (ra[l] == rb[l])
            ++l;
        int r = area.width() - 1;
        while (ra[r] == rb[r])
            --r;
        left = std::min(left, area.left() + l);
        right = std::max(right, area.left() + r);
    }
    if (top < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Copies the pixels of `area` from one image to another of the same size.
void CopyPixels(const QImage& from, QImage& to, const QRect& area)
{
    if (area.isEmpty())
        return;
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(to.scanLine(y)) + area.left(),
                    reinterpret_cast<const QRgb*>(from.constScanLine(y)) + area.left(), rowBytes);
}

} // namespace

void FlushCanvasChanges()
{
    // A bitmap's report can draw again (and so come back on the list).
    std::vector<TBitmap*> bitmaps;
    bitmaps.swap(PendingBitmaps());
    for (TBitmap* bitmap : bitmaps)
        bitmap->Flush();
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(QImage image) : image_(std::move(image)) {}

TBitmap::~TBitmap()
{
    auto& pending = PendingBitmaps();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    // The painter ends before the image it paints on.
    painter_.reset();
}

std::unique_ptr<TBitmap> TBitmap::FromBytes(std::span<const std::uint8_t> bytes)
{
    return std::make_unique<TBitmap>(DecodeImage(bytes, "BMP", "bitmap"));
}

void TBitmap::Draw(QPainter& painter, const QRect& dest) const
{
    EndPainting();
    DrawImage(painter, dest, image_);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    EndPainting();
    return std::make_unique<TBitmap>(image_);
}

const QImage& TBitmap::Image() const
{
    // A copy taken while a painter is open would see its later drawing.
    EndPainting();
    return image_;
}

void TBitmap::SetSize(int width, int height)
{
    painter_.reset();
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(Qt::white);
    canvas_.reset();
    // Whoever shows the bitmap repaints it whole after a new size.
    pending_ = QRect();
    comparing_ = false;
    before_ = QImage();
    uniform_ = image_.isNull() ? std::nullopt : std::optional<QRgb>(image_.pixel(0, 0));
    drawn_ = QRect();
}

TCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(this);
    return canvas_.get();
}

QPainter& TBitmap::Painter()
{
    if (!painter_)
        painter_ = std::make_unique<QPainter>(&image_);
    return *painter_;
}

void TBitmap::EndPainting() const
{
    painter_.reset();
}

void TBitmap::BeforeChange(const QRect& area)
{
    const QRect grown = pending_ | area;
    if (pending_.isEmpty()) {
        // The first change since the last flush: compare afterwards unless
        // the area is so large that repainting it costs less than that.
        PendingBitmaps().push_back(this);
        WatchEventLoop();
        comparing_ = image_.depth() == 32;
    }
    // Comparing more than half the bitmap is not worth it (the first
    // drawing, a new run's axes): the area is then repainted as it is.
    if (comparing_ && static_cast<qint64>(grown.width()) * grown.height() * 2 > static_cast<qint64>(image_.width()) * image_.height())
        comparing_ = false;
    if (comparing_) {
        if (before_.size() != image_.size() || before_.format() != image_.format())
            before_ = QImage(image_.size(), image_.format());
        // Keep the pixels of what the area adds, as they are before drawing;
        // nothing outside pending_ has been drawn on since the last flush.
        if (pending_.isEmpty()) {
            CopyPixels(image_, before_, grown);
        } else {
            CopyPixels(image_, before_, QRect(QPoint(grown.left(), grown.top()), QPoint(grown.right(), pending_.top() - 1)));
            CopyPixels(image_, before_, QRect(QPoint(grown.left(), pending_.bottom() + 1), QPoint(grown.right(), grown.bottom())));
            CopyPixels(image_, before_, QRect(QPoint(grown.left(), pending_.top()), QPoint(pending_.left() - 1, pending_.bottom())));
            CopyPixels(image_, before_, QRect(QPoint(pending_.right() + 1, pending_.top()), QPoint(grown.right(), pending_.bottom())));
        }
    }
    pending_ = grown;
}

void TBitmap::AfterChange(const QRect& area)
{
    drawn_ |= area;
}

QRect TBitmap::Fill(const QRect& area, const QColor& colour)
{
    const QRect whole = image_.rect();
    const QRect r = area & whole;
    if (r.isEmpty())
        return QRect();
    if (uniform_ && *uniform_ == colour.rgb() && image_.format() == QImage::Format_RGB32) {
        // Only what was drawn since the last whole fill can differ.
        const QRect stale = r & drawn_;
        if (r.contains(drawn_))
            drawn_ = QRect();
        if (!stale.isEmpty()) {
            BeforeChange(stale);
            SetPixels(stale, colour.rgb());
        }
        return stale;
    }
    BeforeChange(r);
    if (image_.format() == QImage::Format_RGB32)
        SetPixels(r, colour.rgb());
    else
        Painter().fillRect(r, colour);
    if (r == whole && image_.format() == QImage::Format_RGB32) {
        uniform_ = image_.pixel(0, 0);
        drawn_ = QRect();
    } else {
        drawn_ |= r;
    }
    return r;
}

void TBitmap::SetPixels(const QRect& area, QRgb pixel)
{
    // Stored as a painter's fill of an opaque colour stores it.
    EndPainting();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image_.scanLine(y)) + area.left(), area.width(), pixel);
}

bool TBitmap::Stamp(const ShapeStamp& stamp, QPoint at, QRgb pixel)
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

void TBitmap::Flush()
{
    EndPainting();
    QRect changed = pending_;
    pending_ = QRect();
    if (changed.isEmpty())
        return;
    if (comparing_)
        changed = Differences(before_, image_, changed);
    comparing_ = false;
    if (!changed.isEmpty() && OnChange)
        OnChange(changed);
}

// ---- TJPEGImage ------------------------------------------------------------

std::unique_ptr<TJPEGImage> TJPEGImage::FromBytes(std::span<const std::uint8_t> bytes)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->image_ = DecodeImage(bytes, "JPEG", "JPEG");
    return jpeg;
}

void TJPEGImage::Draw(QPainter& painter, const QRect& dest) const
{
    DrawImage(painter, dest, image_);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->image_ = image_;
    return copy;
}

// ---- TCanvas ---------------------------------------------------------------

template <class F> void TCanvas::Paint(const QRect& changed, F&& draw)
{
    if (painter_) {
        draw(*painter_);
        if (OnChange)
            OnChange(changed);
        return;
    }
    if (image_) {
        if (!image_->isNull()) {
            QPainter painter(image_);
            draw(painter);
            if (OnChange)
                OnChange(changed);
        }
        return;
    }
    if (!target_ || target_->image_.isNull())
        return;
    const QRect area = changed & target_->image_.rect();
    if (area.isEmpty())
        return;
    target_->BeforeChange(area);
    draw(target_->Painter());
    target_->AfterChange(area);
}

namespace {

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
        if (target_->Stamp(stamp, QPoint(from.x, from.y), ToQColor(Pen.Color).rgb()))
            return;
    }
    const QRect changed = QRect(QPoint(std::min(from.x, x), std::min(from.y, y)), QPoint(std::max(from.x, x), std::max(from.y, y)))
                              .adjusted(-margin, -margin, margin, margin);
    Paint(changed, [&](QPainter& p) {
        p.setPen(MakePen(Pen));
        p.drawLine(from.x, from.y, x, y);
    });
}

void TCanvas::FillRect(const TRect& rect)
{
    const QRect r(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (r.isEmpty())
        return;
    if (!painter_ && target_) {
        target_->Fill(r, ToQColor(Brush.Color));
        return;
    }
    Paint(r, [&](QPainter& p) { p.fillRect(r, ToQColor(Brush.Color)); });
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
            if (target_->Stamp(stamp, QPoint(points[0].x, points[0].y), ToQColor(Brush.Color).rgb()))
                return;
        }
    }
    QPolygon poly(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        poly.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    const int margin = Pen.Width + 1;
    Paint(poly.boundingRect().adjusted(-margin, -margin, margin, margin), [&](QPainter& p) {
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
    Paint(dest, [&](QPainter& p) {
        // A graphic may leave its own state on the painter, which the
        // canvas keeps open for the operations that follow.
        p.save();
        graphic->Draw(p, dest);
        p.restore();
    });
}
