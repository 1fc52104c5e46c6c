// The desktop's part of the graphics (platform/Graphics.h): a graphic's
// pixels are a QImage, the canvas draws with QPainter, and a surface is the
// painter a control paints with. For the layer's own Qt code and the tests
// that look into it; the program never sees it.
#pragma once

#include "platform/Graphics.h"
#include "platform/Metafile.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>
#include <optional>
#include <span>

struct ShapeStamp;

// What a graphic is drawn onto on the desktop: a painter, already
// translated and clipped by whoever paints.
class platform::Surface {
public:
    explicit Surface(QPainter& painter) : painter(painter) {}
    QPainter& painter;
};

// The bitmap's pixels and the bookkeeping of what its canvas changed: the
// operations between two passes of the event loop draw at once, but their
// rectangles are collected, and before the loop paints, the pixels there
// are compared with what they were before the first of those operations.
struct TBitmap::Native {
    explicit Native(TBitmap& owner) : owner(owner) {}
    ~Native();
    TBitmap& owner;

    // The painter kept open until the next flush, and the bookkeeping
    // before and after each operation (bitmap coordinates).
    QPainter& Painter();
    void EndPainting() const;
    void BeforeChange(const QRect& area);
    void AfterChange(const QRect& area);
    // Fills with one colour, skipping what already has it. Returns the
    // rectangle whose pixels may have changed.
    QRect Fill(const QRect& area, const QColor& colour);
    // Sets the pixels of a shape's stamp (see Canvas.cpp) placed at `at`;
    // false if this bitmap's format takes no stamps.
    bool Stamp(const ShapeStamp& stamp, QPoint at, QRgb pixel);
    void SetPixels(const QRect& area, QRgb pixel);
    void Flush();

    QImage image_;
    mutable std::unique_ptr<QPainter> painter_;
    // Changed since the last flush; `before_` holds the pixels that were
    // there (pending_'s pixels only, its top-left at pending_'s), unless the
    // area grew too large to be worth comparing.
    QRect pending_;
    bool comparing_ = false;
    QImage before_;
    // Every pixel outside `drawn_` has the colour `uniform_` (as stored),
    // so filling the whole bitmap with it again needs to touch only `drawn_`.
    std::optional<QRgb> uniform_;
    QRect drawn_;
};

struct TJPEGImage::Native {
    QImage image;
};

// Besides a bitmap, the desktop's canvas draws on a painter it is given
// (a control's Paint) or on a plain image, with a painter of its own for
// each operation.
struct TCanvas::Native {
    QPainter* painter = nullptr;
    QImage* image = nullptr;
};

// The bitmap's pixels as they are now (any painter still open is ended).
const QImage& ImageOf(const TBitmap& bitmap);
std::unique_ptr<TBitmap> BitmapFromImage(QImage image);
// A picture already decoded (see PredecodedImage).
std::unique_ptr<TJPEGImage> JpegFromImage(QImage image);
// Has the canvas draw on a plain image (null: on nothing again).
inline void SetImage(TCanvas& canvas, QImage* image) { canvas.NativePart().image = image; }
// Has the canvas draw with `painter` (null: on nothing again).
inline void SetPainter(TCanvas& canvas, QPainter* painter) { canvas.NativePart().painter = painter; }

// Device pixels per pixel of the layout (2 in a window scaled by 2), where
// the painter scales evenly and translates, as every painter of the
// program's windows does; 0 where it does more (rotates, shears, stretches).
qreal DeviceScale(const QPainter& painter);

// The pixels of the resource PATH as decoded when the program was built
// (the resource PATH + ".pixels", made by tools/predecode), so that start-up
// needs neither an image plugin nor a decoder; a null image when there is
// none or it is damaged, and the caller decodes the picture itself.
QImage PredecodedImage(const QString& path);
// The same from the bytes of such a resource; the image reads them in place
// and must not outlive them.
QImage ReadPredecodedPixels(std::span<const std::uint8_t> bytes);

// The QColor of a TColor, system colours resolved to their classic values.
QColor ToQColor(TColor color);
inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect ToTRect(const QRect& r) { return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
