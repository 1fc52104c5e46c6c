#include "platform/Graphics.h"

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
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
