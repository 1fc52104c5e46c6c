// Graphics and the drawing canvas: TGraphic with the bitmap and JPEG kinds,
// and TCanvas with the pen and brush of the system's drawing calls over
// QPainter (no antialiasing, whole pixels, pen-position drawing).
// Included by platform/Graphics.h, after what every backend shares.
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"
#include "platform/Screen.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QPainter;
class TCanvas;
struct ShapeStamp;

// Device pixels per pixel of the layout (2 in a window scaled by 2), where
// the painter scales evenly and translates, as every painter of the
// program's windows does; 0 where it does more (rotates, shears, stretches).
qreal DeviceScale(const QPainter& painter);

// One kind of picture content. A graphic knows its own size in pixels and
// draws itself; it never owns the control that shows it.
class TGraphic {
public:
    TGraphic() = default;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    // Draws into dest (for TImage: at the graphic's own size, top-left of
    // the control). Paints nothing outside the graphic's own content.
    virtual void Draw(QPainter& painter, const QRect& dest) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

protected:
    // Graphics live behind pointers and are copied only by Clone().
    TGraphic(const TGraphic&) = default;
};

// A device-independent bitmap, also the backing of a persistent canvas.
//
// Its canvas reports what changed only where pixels really changed: the
// operations between two passes of the event loop draw at once, but their
// rectangles are collected, and before the loop paints, the pixels there
// are compared with what they were before the first of those operations
// (FlushCanvasChanges). An animation step that clears a strip and draws the
// same arrows again thus repaints nothing.
class TBitmap : public TGraphic {
public:
    TBitmap();
    explicit TBitmap(QImage image);
    ~TBitmap() override;
    // Its canvas draws on image_ and reports to this bitmap: a copy or a
    // move would leave the canvas bound to the old one.
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    // Reads a BMP file image (24-bit and the other kinds Qt reads).
    static std::unique_ptr<TBitmap> FromBytes(std::span<const std::uint8_t> bytes);

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Draw(QPainter& painter, const QRect& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    // A new bitmap of this size; its pixels start white.
    void SetSize(int width, int height);
    TCanvas* Canvas();
    const QImage& Image() const;

    // Called, when the canvas's changes are flushed, with a rectangle that
    // holds every pixel they changed; not at all when they changed none.
    std::function<void(const QRect&)> OnChange;

private:
    friend class TCanvas;
    friend void FlushCanvasChanges();
    // The canvas's side: the painter kept open until the next flush, and
    // the bookkeeping before and after each operation (bitmap coordinates).
    QPainter& Painter();
    void EndPainting() const;
    void BeforeChange(const QRect& area);
    void AfterChange(const QRect& area);
    // Fills with one colour, skipping what already has it. Returns the
    // rectangle whose pixels may have changed.
    QRect Fill(const QRect& area, const QColor& colour);
    // Sets the pixels of a shape's stamp (see Graphics.cpp) placed at `at`;
    // false if this bitmap's format takes no stamps.
    bool Stamp(const ShapeStamp& stamp, QPoint at, QRgb pixel);
    void SetPixels(const QRect& area, QRgb pixel);
    void Flush();

    QImage image_;
    std::unique_ptr<TCanvas> canvas_;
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

// The pixels of the resource PATH as decoded when the program was built
// (the resource PATH + ".pixels", made by tools/predecode), so that start-up
// needs neither an image plugin nor a decoder; a null image when there is
// none or it is damaged, and the caller decodes the picture itself.
QImage PredecodedImage(const QString& path);
// The same from the bytes of such a resource; the image reads them in place
// and must not outlive them.
QImage ReadPredecodedPixels(std::span<const std::uint8_t> bytes);

// A JPEG picture (baseline or progressive), decoded once when loaded.
class TJPEGImage : public TGraphic {
public:
    static std::unique_ptr<TJPEGImage> FromBytes(std::span<const std::uint8_t> bytes);
    // A picture already decoded (see PredecodedImage).
    static std::unique_ptr<TJPEGImage> FromImage(QImage image);
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Draw(QPainter& painter, const QRect& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    QImage image_;
};

// A drawing surface with the GDI-like pen, brush and pen position.
// It draws either on a bitmap (through a painter the bitmap keeps open until
// the next flush of changes) or, during a control's Paint, on the painter
// it is given.
// No antialiasing: coordinates are whole pixels.
class TCanvas {
public:
    explicit TCanvas(TBitmap* target) : target_(target) {}
    // On a plain image, with a painter of its own for each operation.
    explicit TCanvas(QImage* image) : image_(image) {}
    explicit TCanvas(QPainter* painter) : painter_(painter) {}
    // A canvas draws on what it was made for; a copy would share its target.
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TPoint PenPos;

    void MoveTo(int x, int y) { PenPos = TPoint(x, y); }
    // Draws from the pen position to (x, y) and moves the pen there.
    void LineTo(int x, int y);
    // Fills the rectangle (right and bottom exclusive) with the brush.
    void FillRect(const TRect& rect);
    // Fills in alternate (even-odd) mode with the brush and outlines with
    // the pen unless its style is clear.
    void Polygon(std::span<const TPoint> points);
    void Draw(int x, int y, const TGraphic* graphic);

    void SetPainter(QPainter* painter) { painter_ = painter; }
    std::function<void(const QRect&)> OnChange;

private:
    template <class F> void Paint(const QRect& changed, F&& draw);
    TBitmap* target_ = nullptr;
    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;
};

// The QColor of a TColor, system colours resolved to their classic values.
class QColor;
QColor ToQColor(TColor color);
inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
