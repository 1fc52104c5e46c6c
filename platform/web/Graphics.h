// Graphics in the browser: pictures are pixels in memory, drawn by the
// layer itself (whole pixels, no antialiasing, as the desktop draws them),
// and shown on canvas elements.
// Included by platform/Graphics.h, after what every backend shares.
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"
#include "platform/Screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TCanvas;

// 32-bit pixels, 0xAARRGGBB, row after row.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    void Resize(int w, int h, std::uint32_t fill);
    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

class TGraphic {
public:
    TGraphic() = default;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    // Draws at (x, y) of the target, its transparent pixels left out.
    virtual void Draw(PixelBuffer& target, int x, int y) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

protected:
    TGraphic(const TGraphic&) = default;
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    static std::unique_ptr<TBitmap> FromPixels(PixelBuffer pixels);

    int Width() const override { return image_.width; }
    int Height() const override { return image_.height; }
    void Draw(PixelBuffer& target, int x, int y) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    void SetSize(int width, int height);
    TCanvas* Canvas();
    const PixelBuffer& Image() const { return image_; }
    PixelBuffer& Image() { return image_; }

    // Called, when the canvas's changes are flushed, with the rectangle they touched.
    std::function<void(const TRect&)> OnChange;

private:
    friend class TCanvas;
    friend void FlushCanvasChanges();
    void Changed(const TRect& area);
    PixelBuffer image_;
    std::unique_ptr<TCanvas> canvas_;
    TRect pending_;
    bool hasPending_ = false;
};

// The pixels of a picture decoded when the program was built (".pixels").
bool ReadPredecodedPixels(std::span<const std::uint8_t> bytes, PixelBuffer& out);

class TJPEGImage : public TGraphic {
public:
    static std::unique_ptr<TJPEGImage> FromPixels(PixelBuffer pixels);
    int Width() const override { return image_.width; }
    int Height() const override { return image_.height; }
    void Draw(PixelBuffer& target, int x, int y) const override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    PixelBuffer image_;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap* target) : target_(target) {}
    explicit TCanvas(PixelBuffer* pixels) : pixels_(pixels) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TPoint PenPos;

    void MoveTo(int x, int y) { PenPos = TPoint(x, y); }
    void LineTo(int x, int y);
    void FillRect(const TRect& rect);
    void Polygon(std::span<const TPoint> points);
    void Draw(int x, int y, const TGraphic* graphic);

    void SetTarget(PixelBuffer* pixels) { pixels_ = pixels; }

private:
    PixelBuffer* Pixels();
    void Changed(const TRect& area);
    TBitmap* target_ = nullptr;
    PixelBuffer* pixels_ = nullptr;
};

// 0xFFRRGGBB of a TColor, system colours resolved to their classic values.
std::uint32_t ToPixel(TColor color);
// "#rrggbb" of a TColor.
String ToCss(TColor color);

// The metafile player's drawing; the canvas's lines and polygons are the
// shared rasteriser's (platform/Raster.h), which covers what the desktop covers.
namespace raster {
// Fills a polygon (alternate or winding) with one pixel value, pixel centres inside.
void FillPolygon(PixelBuffer& target, std::span<const TPoint> points, std::span<const std::uint16_t> counts,
                 bool winding, std::uint32_t pixel);
// A line of `width` pixels from a to b, the end point left out for width 1.
void Line(PixelBuffer& target, TPoint a, TPoint b, int width, std::uint32_t pixel);
void FillRect(PixelBuffer& target, TRect rect, std::uint32_t pixel);
} // namespace raster
