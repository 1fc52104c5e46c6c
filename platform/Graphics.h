// Graphics and the drawing canvas, declared once for every backend: the
// pen and brush, TGraphic with the bitmap and JPEG kinds (the metafile is
// platform/Metafile.h), and TCanvas with the system's pen-position drawing
// (no antialiasing, whole pixels). Each backend keeps a graphic's pixels
// behind its Native and draws it onto its own platform::Surface.
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"
#include "platform/Screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

enum TPenStyle { psSolid, psClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
};

namespace platform {
// What a graphic is drawn onto and a control paints on: the backend's
// painter or pixels, defined by each backend (platform/<backend>/Native.h).
class Surface;
} // namespace platform

class TCanvas;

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
    virtual void Draw(platform::Surface& surface, const TRect& dest) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

protected:
    // Graphics live behind pointers and are copied only by Clone().
    TGraphic(const TGraphic&) = default;
};

// A device-independent bitmap, also the backing of a persistent canvas.
//
// Its canvas draws at once but reports its changes later (FlushCanvasChanges),
// once for all the operations in between, through OnChange; the desktop
// reports there only the rectangle whose pixels really changed, so that an
// animation step that clears a strip and draws the same arrows again
// repaints nothing.
class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    // Its canvas draws on this bitmap's pixels: a copy or a move would
    // leave the canvas bound to the old ones.
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    // Reads a BMP file image. Throws EInvalidGraphic (always, on a backend
    // that carries no decoder and takes its pictures decoded at build time).
    static std::unique_ptr<TBitmap> FromBytes(std::span<const std::uint8_t> bytes);

    int Width() const override;
    int Height() const override;
    void Draw(platform::Surface& surface, const TRect& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    // A new bitmap of this size; its pixels start white.
    void SetSize(int width, int height);
    TCanvas* Canvas();
    // Whether a canvas has been made for it (what it shows was drawn).
    bool HasCanvas() const { return canvas_ != nullptr; }

    // Called, when the canvas's changes are flushed, with a rectangle that
    // holds every pixel they changed; not at all when they changed none.
    std::function<void(const TRect&)> OnChange;

    // The backend's pixels and bookkeeping (platform/<backend>/Native.h).
    struct Native;
    Native& NativePart() const { return *native_; }

private:
    std::unique_ptr<Native> native_;
    std::unique_ptr<TCanvas> canvas_;
};

// A JPEG picture (baseline or progressive), decoded once when loaded.
class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    // Throws EInvalidGraphic (always where the backend carries no decoder).
    static std::unique_ptr<TJPEGImage> FromBytes(std::span<const std::uint8_t> bytes);
    int Width() const override;
    int Height() const override;
    void Draw(platform::Surface& surface, const TRect& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    struct Native;
    Native& NativePart() const { return *native_; }

private:
    std::unique_ptr<Native> native_;
};

// A drawing surface with the GDI-like pen, brush and pen position. It draws
// on a bitmap, or on what the backend gives it (a control's Paint: the
// surface of that paint). No antialiasing: coordinates are whole pixels.
class TCanvas {
public:
    explicit TCanvas(TBitmap* target);
    // Draws on nothing until the backend gives it a surface.
    TCanvas();
    ~TCanvas();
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

    TBitmap* Target() const { return target_; }
    // What the backend draws on other than a bitmap.
    struct Native;
    Native& NativePart() const { return *native_; }

private:
    TBitmap* target_ = nullptr;
    std::unique_ptr<Native> native_;
};

// Reports the changes every bitmap's canvas made since the last call (see
// TBitmap). On the desktop it runs by itself each time the event loop is
// about to process events, and a timer tick calls it when its handler
// returns; in the browser the layer calls it when a page event or a timer
// tick has been handled.
void FlushCanvasChanges();
