// The graphics of the backends without a raster engine of their own
// (platform/Graphics.h), the browser's and Windows': pictures are pixels in
// memory, drawn by the layer itself (whole pixels, no antialiasing, as the
// desktop draws them), and shown by the backend (on canvas elements, in
// windows). For those backends' code and the tests that build it natively.
#pragma once

#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// (platform/Metafile.h, not included here: the core's record names there
// are macros of <windows.h>, which the Windows backend's controls include.)
class TMetafile;

// 32-bit pixels, 0xAARRGGBB, row after row.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    void Resize(int w, int h, std::uint32_t fill);
    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

// What a graphic is drawn onto: pixels in memory.
class platform::Surface {
public:
    explicit Surface(PixelBuffer& pixels) : pixels(pixels) {}
    PixelBuffer& pixels;
};

struct TBitmap::Native {
    PixelBuffer image;
    // What the canvas touched since the last flush.
    TRect pending;
    bool hasPending = false;
};

struct TJPEGImage::Native {
    PixelBuffer image;
};

// Besides a bitmap, the canvas draws on pixels it is given (a control's own).
struct TCanvas::Native {
    PixelBuffer* pixels = nullptr;
};

inline const PixelBuffer& PixelsOf(const TBitmap& bitmap) { return bitmap.NativePart().image; }
inline PixelBuffer& PixelsOf(TBitmap& bitmap) { return bitmap.NativePart().image; }
std::unique_ptr<TBitmap> BitmapFromPixels(PixelBuffer pixels);
std::unique_ptr<TJPEGImage> JpegFromPixels(PixelBuffer pixels);
inline void SetPixelsTarget(TCanvas& canvas, PixelBuffer* pixels) { canvas.NativePart().pixels = pixels; }
// The drawing played onto a transparent buffer of this size.
PixelBuffer RenderMetafile(const TMetafile& metafile, int width, int height);

// The pixels of a picture decoded when the program was built (".pixels").
bool ReadPredecodedPixels(std::span<const std::uint8_t> bytes, PixelBuffer& out);

// 0xFFRRGGBB of a TColor, system colours resolved to their classic values.
std::uint32_t ToPixel(TColor color);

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
