// Pictures and the drawing canvas: TGraphic and its kinds, TPicture, TCanvas.
#pragma once

#include "SysUtils.h"
#include "Types.h"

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
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    // Draws into dest (for TImage: at the graphic's own size, top-left of
    // the control). Paints nothing outside the graphic's own content.
    virtual void Draw(QPainter& painter, const QRect& dest) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

// A device-independent bitmap, also the backing of a persistent canvas.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    explicit TBitmap(QImage image) : image_(std::move(image)) {}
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

// Holds at most one graphic. Assign copies; OnChange tells the control
// that shows it (TImage watches it; the hover control deliberately not).
class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // Copies source's graphic; a null source empties this picture.
    void Assign(const TPicture* source);
    // Reads the picture resource of this name; the kind is told by content
    // (BMP, JPEG or placeable metafile). Throws EInvalidGraphic.
    void LoadFromResource(const String& name);
    // The same, from a file image already in memory.
    void LoadFromBytes(std::span<const std::uint8_t> bytes, const String& what);

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The bitmap inside, made at the given size if the picture holds none.
    TBitmap* Bitmap(int width, int height);

    std::function<void()> OnChange;

private:
    void Changed() const;
    std::unique_ptr<TGraphic> graphic_;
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
