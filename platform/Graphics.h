// Graphics and the drawing canvas: TGraphic with the bitmap and JPEG kinds,
// and TCanvas with the pen and brush of the system's drawing calls over
// QPainter (no antialiasing, whole pixels, pen-position drawing).
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QPainter;
class TCanvas;

// The screen's pixels per inch, as point-sized fonts and the metafile's
// size follow it. 96 when no screen is known.
int ScreenPixelsPerInch();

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
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    explicit TBitmap(QImage image) : image_(std::move(image)) {}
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
    const QImage& Image() const { return image_; }

    // Called with the rectangle each canvas operation changed.
    std::function<void(const QRect&)> OnChange;

private:
    QImage image_;
    std::unique_ptr<TCanvas> canvas_;
};

// A JPEG picture (baseline or progressive), decoded once when loaded.
class TJPEGImage : public TGraphic {
public:
    static std::unique_ptr<TJPEGImage> FromBytes(std::span<const std::uint8_t> bytes);
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Draw(QPainter& painter, const QRect& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    QImage image_;
};

enum TPenStyle { psSolid, psClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
};

// A drawing surface with the GDI-like pen, brush and pen position.
// It draws either on a bitmap it keeps (opening a short-lived painter per
// operation) or, during a control's Paint, on the painter it is given.
// No antialiasing: coordinates are whole pixels.
class TCanvas {
public:
    explicit TCanvas(QImage* target) : target_(target) {}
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
    QImage* target_ = nullptr;
    QPainter* painter_ = nullptr;
};

// The QColor of a TColor, system colours resolved to their classic values.
class QColor;
QColor ToQColor(TColor color);
