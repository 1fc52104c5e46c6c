#include "platform/qt/Graphics.h"
#include "platform/PixelHash.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QResource>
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

qreal DeviceScale(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0)
        return 0;
    return t.m11();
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

enum class Pixels { Picture, Drawn };

// Unscaled where the sizes match: the fast path of every repaint. In a
// scaled window a picture is smoothed; what the program drew pixel by
// pixel keeps its pixels as square blocks at a whole factor (its lines and
// arrows would come out the same drawn at the finer resolution) and is
// smoothed between, so that its lines keep one width.
void DrawImage(QPainter& painter, const QRect& dest, const QImage& image, Pixels pixels)
{
    const qreal scale = DeviceScale(painter);
    const bool scaled = scale != 0 && scale != 1;
    const bool smoothBefore = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (scaled)
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              pixels == Pixels::Picture || scale != std::floor(scale));
    if (dest.size() == image.size())
        painter.drawImage(dest.topLeft(), image);
    else
        painter.drawImage(dest, image);
    if (scaled)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothBefore);
}

} // namespace

// ---- TBitmap ---------------------------------------------------------------

namespace {

// The bitmaps with changes not yet reported. Only the GUI thread draws.
std::vector<TBitmap::Native*>& PendingBitmaps()
{
    static std::vector<TBitmap::Native*> pending;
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
// between `before`, whose top-left pixel is the bitmap's pixel `beforeAt`
// and which covers the area, and `now`, the whole bitmap (32-bit pixels).
QRect Differences(const QImage& before, QPoint beforeAt, const QImage& now, const QRect& area)
{
    int top = -1, bottom = -1, left = area.right() + 1, right = area.left() - 1;
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(before.constScanLine(y - beforeAt.y())) + (area.left() - beforeAt.x());
        const auto* rb = reinterpret_cast<const QRgb*>(now.constScanLine(y)) + area.left();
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

// Copies the pixels of `area` (bitmap coordinates) between two 32-bit
// images whose top-left pixels are the bitmap's pixels `fromAt` and `toAt`.
void CopyPixels(const QImage& from, QPoint fromAt, QImage& to, QPoint toAt, const QRect& area)
{
    if (area.isEmpty())
        return;
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(to.scanLine(y - toAt.y())) + (area.left() - toAt.x()),
                    reinterpret_cast<const QRgb*>(from.constScanLine(y - fromAt.y())) + (area.left() - fromAt.x()), rowBytes);
}

} // namespace

void FlushCanvasChanges()
{
    // A bitmap's report can draw again (and so come back on the list).
    std::vector<TBitmap::Native*> bitmaps;
    bitmaps.swap(PendingBitmaps());
    for (TBitmap::Native* bitmap : bitmaps)
        bitmap->Flush();
}

TBitmap::TBitmap() : native_(std::make_unique<Native>(*this)) {}

TBitmap::~TBitmap() = default;

TBitmap::Native::~Native()
{
    auto& pending = PendingBitmaps();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    // The painter ends before the image it paints on.
    painter_.reset();
}

std::unique_ptr<TBitmap> BitmapFromImage(QImage image)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->NativePart().image_ = std::move(image);
    return bitmap;
}

std::unique_ptr<TBitmap> TBitmap::FromBytes(std::span<const std::uint8_t> bytes)
{
    return BitmapFromImage(DecodeImage(bytes, "BMP", "bitmap"));
}

int TBitmap::Width() const { return native_->image_.width(); }
int TBitmap::Height() const { return native_->image_.height(); }

void TBitmap::Draw(platform::Surface& surface, const TRect& dest) const
{
    native_->EndPainting();
    DrawImage(surface.painter, ToQRect(dest), native_->image_, HasCanvas() ? Pixels::Drawn : Pixels::Picture);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    native_->EndPainting();
    return BitmapFromImage(native_->image_);
}

const QImage& ImageOf(const TBitmap& bitmap)
{
    // A copy taken while a painter is open would see its later drawing.
    bitmap.NativePart().EndPainting();
    return bitmap.NativePart().image_;
}

void TBitmap::SetSize(int width, int height)
{
    Native& n = *native_;
    n.painter_.reset();
    n.image_ = QImage(width, height, QImage::Format_RGB32);
    n.image_.fill(Qt::white);
    canvas_.reset();
    // Whoever shows the bitmap repaints it whole after a new size.
    n.pending_ = QRect();
    n.comparing_ = false;
    n.before_ = QImage();
    n.uniform_ = n.image_.isNull() ? std::nullopt : std::optional<QRgb>(n.image_.pixel(0, 0));
    n.drawn_ = QRect();
}

TCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(this);
    return canvas_.get();
}

QPainter& TBitmap::Native::Painter()
{
    if (!painter_)
        painter_ = std::make_unique<QPainter>(&image_);
    return *painter_;
}

void TBitmap::Native::EndPainting() const
{
    painter_.reset();
}

void TBitmap::Native::BeforeChange(const QRect& area)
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
    if (comparing_ && grown != pending_) {
        // Keep the pixels of what the area adds, as they are before drawing;
        // nothing outside pending_ has been drawn on since the last flush.
        // Only the pending area is kept, not a copy of the whole bitmap.
        const QPoint at = grown.topLeft();
        QImage kept = pending_.isEmpty() && before_.size() == grown.size() ? std::move(before_)
                                                                            : QImage(grown.size(), image_.format());
        if (kept.isNull()) {
            comparing_ = false;
        } else if (pending_.isEmpty()) {
            CopyPixels(image_, QPoint(), kept, at, grown);
        } else {
            CopyPixels(before_, pending_.topLeft(), kept, at, pending_);
            CopyPixels(image_, QPoint(), kept, at, QRect(QPoint(grown.left(), grown.top()), QPoint(grown.right(), pending_.top() - 1)));
            CopyPixels(image_, QPoint(), kept, at, QRect(QPoint(grown.left(), pending_.bottom() + 1), QPoint(grown.right(), grown.bottom())));
            CopyPixels(image_, QPoint(), kept, at, QRect(QPoint(grown.left(), pending_.top()), QPoint(pending_.left() - 1, pending_.bottom())));
            CopyPixels(image_, QPoint(), kept, at, QRect(QPoint(pending_.right() + 1, pending_.top()), QPoint(grown.right(), pending_.bottom())));
        }
        before_ = std::move(kept);
    }
    pending_ = grown;
}

void TBitmap::Native::AfterChange(const QRect& area)
{
    drawn_ |= area;
}

QRect TBitmap::Native::Fill(const QRect& area, const QColor& colour)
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

void TBitmap::Native::SetPixels(const QRect& area, QRgb pixel)
{
    // Stored as a painter's fill of an opaque colour stores it.
    EndPainting();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image_.scanLine(y)) + area.left(), area.width(), pixel);
}

void TBitmap::Native::Flush()
{
    EndPainting();
    QRect changed = pending_;
    pending_ = QRect();
    if (changed.isEmpty())
        return;
    if (comparing_)
        changed = Differences(before_, changed.topLeft(), image_, changed);
    comparing_ = false;
    // A step's small area is kept for the next; a large one is let go.
    if (before_.sizeInBytes() > 64 * 1024)
        before_ = QImage();
    if (!changed.isEmpty() && owner.OnChange)
        owner.OnChange(ToTRect(changed));
}

// ---- Pictures decoded at build time -----------------------------------------

QImage ReadPredecodedPixels(std::span<const std::uint8_t> bytes)
{
    // "KVPIXELS", width, height and QImage format as little-endian 32-bit
    // numbers, then the rows of 32-bit pixels without padding.
    constexpr std::size_t header = 20;
    if (bytes.size() < header || std::memcmp(bytes.data(), "KVPIXELS", 8) != 0)
        return {};
    const auto u32 = [bytes](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
               | std::uint32_t(bytes[at + 3]) << 24;
    };
    const std::uint32_t width = u32(8), height = u32(12);
    const auto format = static_cast<QImage::Format>(u32(16));
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return {};
    if (width == 0 || height == 0 || width > 16384 || height > 16384
        || bytes.size() - header != std::size_t(width) * height * 4)
        return {};
    // Read in place where the rows are aligned; any drawing on the image
    // copies it first.
    const uchar* pixels = bytes.data() + header;
    QImage image(pixels, int(width), int(height), int(width) * 4, format);
    if (reinterpret_cast<std::uintptr_t>(pixels) % alignof(std::uint32_t) != 0)
        image = image.copy();
    return image;
}

QImage PredecodedImage(const QString& path)
{
    const QResource res(path + QLatin1String(".pixels"));
    if (!res.isValid() || res.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return ReadPredecodedPixels(std::span(res.data(), static_cast<std::size_t>(res.size())));
}

// ---- TJPEGImage ------------------------------------------------------------

TJPEGImage::TJPEGImage() : native_(std::make_unique<Native>()) {}
TJPEGImage::~TJPEGImage() = default;

std::unique_ptr<TJPEGImage> JpegFromImage(QImage image)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->NativePart().image = std::move(image);
    return jpeg;
}

std::unique_ptr<TJPEGImage> TJPEGImage::FromBytes(std::span<const std::uint8_t> bytes)
{
    return JpegFromImage(DecodeImage(bytes, "JPEG", "JPEG"));
}

int TJPEGImage::Width() const { return native_->image.width(); }
int TJPEGImage::Height() const { return native_->image.height(); }

void TJPEGImage::Draw(platform::Surface& surface, const TRect& dest) const
{
    DrawImage(surface.painter, ToQRect(dest), native_->image, Pixels::Picture);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    return JpegFromImage(native_->image);
}

std::uint64_t platform::HashOf(const TBitmap& bitmap)
{
    const QImage image = ImageOf(bitmap).convertToFormat(QImage::Format_RGB32);
    PixelHash hash;
    for (int y = 0; y < image.height(); ++y)
        hash.Add(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), image.width());
    return hash.Value();
}
