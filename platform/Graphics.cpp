#include "Graphics.h"

#if __has_include("Metafile.h")
#include "Metafile.h"
#define KV_HAVE_METAFILE 1
#endif

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QScreen>

#include <cmath>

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

// ---- TBitmap ---------------------------------------------------------------

std::unique_ptr<TBitmap> TBitmap::FromBytes(std::span<const std::uint8_t> bytes)
{
    return std::make_unique<TBitmap>(DecodeImage(bytes, "BMP", "bitmap"));
}

void TBitmap::Draw(QPainter& painter, const QRect& dest) const
{
    DrawImage(painter, dest, image_);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    return std::make_unique<TBitmap>(image_);
}

void TBitmap::SetSize(int width, int height)
{
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(Qt::white);
    canvas_.reset();
}

TCanvas* TBitmap::Canvas()
{
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(&image_);
        canvas_->OnChange = [this](const QRect& r) {
            if (OnChange)
                OnChange(r);
        };
    }
    return canvas_.get();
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

// ---- TPicture --------------------------------------------------------------

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    Changed();
}

void TPicture::Assign(const TPicture* source)
{
    graphic_ = (source && source->graphic_) ? source->graphic_->Clone() : nullptr;
    Changed();
}

void TPicture::LoadFromBytes(std::span<const std::uint8_t> bytes, const String& what)
{
    try {
        if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
            graphic_ = TBitmap::FromBytes(bytes);
        } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
            graphic_ = TJPEGImage::FromBytes(bytes);
        } else if (bytes.size() >= 4 && bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 && bytes[3] == 0x9A) {
#ifdef KV_HAVE_METAFILE
            graphic_ = TMetafile::FromBytes(bytes);
#else
            throw EInvalidGraphic("metafiles are not supported");
#endif
        } else {
            throw EInvalidGraphic("Unknown picture format");
        }
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(what + ": " + e.Message);
    }
    Changed();
}

void TPicture::LoadFromResource(const String& name)
{
    QResource res(QString::fromStdString(":/pictures/" + name));
    if (!res.isValid())
        throw EInvalidGraphic("Picture resource " + name + " not found");
    const QByteArray bytes = res.uncompressedData();
    LoadFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())),
                  "Picture resource " + name);
}

TBitmap* TPicture::Bitmap(int width, int height)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get()))
        return bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    graphic_ = std::move(bitmap);
    Changed();
    return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::Changed() const
{
    if (OnChange)
        OnChange();
}

// ---- TCanvas ---------------------------------------------------------------

template <class F> void TCanvas::Paint(const QRect& changed, F&& draw)
{
    if (painter_) {
        draw(*painter_);
    } else if (target_ && !target_->isNull()) {
        QPainter painter(target_);
        draw(painter);
    } else {
        return;
    }
    if (OnChange)
        OnChange(changed);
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
    Paint(r, [&](QPainter& p) { p.fillRect(r, ToQColor(Brush.Color)); });
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.empty())
        return;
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
    Paint(dest, [&](QPainter& p) { graphic->Draw(p, dest); });
}
