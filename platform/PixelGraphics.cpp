/*
 * Draws in software on buffers of 32-bit pixels: bitmaps and JPEG pictures hold their image
 * already decoded, and a canvas writes lines, polygons, rectangles and other graphics into such a
 * buffer. A canvas works either on its bitmap's image or on a buffer it was given. Drawing changes
 * the pixels at once, but for a bitmap it also widens a pending rectangle and puts the bitmap on a
 * shared list. FlushCanvasChanges later empties that list and calls each listed bitmap's OnChange
 * with the united area, so many strokes cost one report. Images enter through
 * ReadPredecodedPixels, BitmapFromPixels and JpegFromPixels, as the FromBytes functions here only
 * throw.
 */
#include "platform/PixelGraphics.h"

#include "platform/PixelHash.h"
#include "platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// The bitmaps whose canvases changed since the last flush.
std::set<TBitmap*>& changedBitmaps()
{
    // Holds plain pointers and owns nothing; a bitmap takes itself off in its destructor, or the
    // next flush would follow a dangling pointer.
    static std::set<TBitmap*> bitmaps;
    return bitmaps;
}

// Copies pixel for pixel, without scaling or blending; parts that fall outside the target are
// skipped row by row and pixel by pixel, so x and y may be negative.
void Blit(const PixelBuffer& source, PixelBuffer& target, int x, int y)
{
    for (int sy = 0; sy < source.height; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= target.height)
            continue;
        const std::uint32_t* from = source.Row(sy);
        std::uint32_t* to = target.Row(ty);
        for (int sx = 0; sx < source.width; ++sx) {
            const int tx = x + sx;
            // Pictures are opaque or fully transparent (cut-out icons).
            if (tx >= 0 && tx < target.width && (from[sx] >> 24) != 0)
                to[tx] = from[sx];
        }
    }
}

// Sets the runs of a shape worked out in a frame of its own on the target,
// moved by (dx, dy) and cut to the target.
raster::SpanSink Setter(PixelBuffer& target, std::int64_t dx, std::int64_t dy, std::uint32_t pixel)
{
    // The sink keeps a reference to the target, so it must not outlive the buffer. A run includes
    // its right end: with dx = -3, the run 1 to 5 becomes -2 to 2, is cut to 0 to 2 and sets three
    // pixels. The sums are 64-bit so that a large offset cannot overflow.
    return [&target, dx, dy, pixel](int y, int left, int right) {
        const std::int64_t row = y + dy;
        const std::int64_t from = std::max<std::int64_t>(0, left + dx);
        const std::int64_t to = std::min<std::int64_t>(target.width - 1, right + dx);
        if (row < 0 || row >= target.height || from > to)
            return;
        std::fill(target.Row(int(row)) + from, target.Row(int(row)) + to + 1, pixel);
    };
}

// The desktop draws the canvas's lines and its polygons without an outline
// as stamps (platform/qt/Canvas.cpp): Qt covers the shape once on a scratch
// image just larger than the shape, and those pixels are set at the shape's
// place. The shapes here are worked out in the same scratch frame, so that
// they come out the same also where the frame's sides would clip them.
// The desktop's limits of a stamp:
constexpr int MaxStampPoints = 8;
// Measured per axis, from a line's start or a polygon's first corner; a shape that reaches farther
// is worked out directly in the target's frame.
constexpr std::int64_t MaxStampReach = 2048;
constexpr int MaxStampPen = 16;

} // namespace

// Old pixels are not kept, even where the sizes overlap: the whole buffer gets the fill value.
// Negative sizes count as 0.
void PixelBuffer::Resize(int w, int h, std::uint32_t fill)
{
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.assign(static_cast<std::size_t>(width) * height, fill);
}

// A negative TColor is a system colour whose index is in the low byte. Others keep red in the
// lowest byte while a pixel keeps it above green and blue, so the order is turned round:
// 0x000000FF, pure red, gives 0xFFFF0000.
std::uint32_t ToPixel(TColor color)
{
    if (color < 0) {
        switch (static_cast<std::uint32_t>(color) & 0xFF) {
        case 5: return 0xFFFFFFFF;  // clWindow
        case 15: return 0xFFF0F0F0; // clBtnFace
        default: return 0xFF000000; // the text colours
        }
    }
    return 0xFF000000u | std::uint32_t(GetRValue(color)) << 16 | std::uint32_t(GetGValue(color)) << 8
           | std::uint32_t(GetBValue(color));
}

// ---- raster ----------------------------------------------------------------

namespace raster {

// Right and Bottom are exclusive. A rectangle that is reversed or lies wholly outside ends up
// empty after the cut; the max in the fill keeps the end from falling before the start.
void FillRect(PixelBuffer& target, TRect r, std::uint32_t pixel)
{
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, target.width);
    r.Bottom = std::min(r.Bottom, target.height);
    for (int y = r.Top; y < r.Bottom; ++y)
        std::fill(target.Row(y) + r.Left, target.Row(y) + std::max(r.Left, r.Right), pixel);
}

void Line(PixelBuffer& target, TPoint a, TPoint b, int width, std::uint32_t pixel)
{
    // Bresenham; a wider pen stamps a square of its width at each step.
    const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    // Kept negative, so that the single sum err serves both axes. From (0,0) to (3,1), dx is 3, dy
    // is -1 and err starts at 2; a thin pen sets (0,0), (1,0) and (2,1) and leaves out (3,1).
    const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    // An even width cannot be centred and has its extra pixel to the right and below: width 4
    // covers x - 1 to x + 2.
    const int before = (width - 1) / 2;
    for (;;) {
        const bool last = x == b.x && y == b.y;
        // The system's thin lines leave out their last pixel.
        if (last && width <= 1)
            break;
        if (width <= 1) {
            if (x >= 0 && y >= 0 && x < target.width && y < target.height)
                target.Row(y)[x] = pixel;
        } else {
            FillRect(target, TRect(x - before, y - before, x - before + width, y - before + width), pixel);
        }
        // Reached by wide pens alone, which do stamp the end point; a thin line from a point to
        // itself sets nothing.
        if (last)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

// The rings lie one after another in points, with counts giving each ring's length; each is closed
// from its last point to its first. For each row the edges' crossings with the line through the
// pixel centres are sorted, and the stretches between them that count as inside are filled.
void FillPolygon(PixelBuffer& target, std::span<const TPoint> points, std::span<const std::uint16_t> counts,
                 bool winding, std::uint32_t pixel)
{
    if (points.empty())
        return;
    int top = points[0].y, bottom = points[0].y;
    for (const TPoint& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, target.height - 1);
    struct Crossing { double x; int dir; };
    std::vector<Crossing> crossings;
    for (int y = top; y <= bottom; ++y) {
        // Corners have whole coordinates, so a line at a half never passes through one, and a
        // corner cannot be counted twice.
        const double cy = y + 0.5;
        crossings.clear();
        std::size_t start = 0;
        for (std::size_t ring = 0; ring < counts.size(); ++ring) {
            const std::size_t n = counts[ring];
            for (std::size_t i = 0; i < n && start + i < points.size(); ++i) {
                const TPoint& p = points[start + i];
                const TPoint& q = points[start + (i + 1) % n];
                // Both ends on the same side means no crossing. This also drops horizontal edges,
                // which would divide by zero below.
                if ((p.y <= cy) == (q.y <= cy))
                    continue;
                const double x = p.x + (cy - p.y) * (q.x - p.x) / double(q.y - p.y);
                crossings.push_back({x, q.y > p.y ? 1 : -1});
            }
            start += n;
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int inside = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            // With winding, the edge directions add up, so an inner ring cuts a hole only if it
            // runs the opposite way (1 - 1 = 0). Otherwise each crossing switches between inside
            // and outside, whatever the direction.
            inside = winding ? inside + crossings[i].dir : inside ^ 1;
            if (inside == 0)
                continue;
            // Pixels whose centres lie between the two crossings.
            const int from = std::max(0, int(std::ceil(crossings[i].x - 0.5)));
            // The end is exclusive: crossings at 2.0 and 5.0 give 2 and 5, thus pixels 2, 3 and 4.
            // Shapes that share an edge neither overlap nor leave a gap there.
            const int to = std::min(target.width, int(std::ceil(crossings[i + 1].x - 0.5)));
            std::uint32_t* row = target.Row(y);
            for (int x = from; x < to; ++x)
                row[x] = pixel;
        }
    }
}

} // namespace raster

// ---- TBitmap ---------------------------------------------------------------

TBitmap::TBitmap() : native_(std::make_unique<Native>()) {}

TBitmap::~TBitmap() { changedBitmaps().erase(this); }

std::unique_ptr<TBitmap> BitmapFromPixels(PixelBuffer pixels)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->NativePart().image = std::move(pixels);
    return bitmap;
}

std::unique_ptr<TBitmap> TBitmap::FromBytes(std::span<const std::uint8_t> /*bytes*/)
{
    // No decoder here: the bitmaps come decoded at build time.
    throw EInvalidGraphic("Invalid bitmap image: no decoder in this build");
}

int TBitmap::Width() const { return native_->image.width; }
int TBitmap::Height() const { return native_->image.height; }

// Uses dest's top left corner alone; the picture keeps its own size even if dest is larger or
// smaller.
void TBitmap::Draw(platform::Surface& surface, const TRect& dest) const { Blit(native_->image, surface.pixels, dest.Left, dest.Top); }

// Copies the pixels, so the two can be drawn on separately; the OnChange handler, the canvas and a
// pending change stay with the original.
std::unique_ptr<TGraphic> TBitmap::Clone() const { return BitmapFromPixels(native_->image); }

// Clears the image to opaque white and reports no change by itself.
void TBitmap::SetSize(int width, int height) { native_->image.Resize(width, height, 0xFFFFFFFF); }

// Made at the first call and kept, so the pen, brush and pen position last from one call to the
// next.
TCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(this);
    return canvas_.get();
}

namespace {

void BitmapChanged(TBitmap& bitmap, const TRect& area)
{
    TBitmap::Native& n = bitmap.NativePart();
    // pending means something only while hasPending is set; after a flush its old value is still
    // there and must not be united with the new area.
    n.pending = n.hasPending ? Unite(n.pending, area) : area;
    n.hasPending = true;
    changedBitmaps().insert(&bitmap);
}

} // namespace

void FlushCanvasChanges()
{
    // A report may draw again and so come back on the list.
    const std::set<TBitmap*> bitmaps = std::move(changedBitmaps());
    // A set that was moved from is valid but not certain to be empty.
    changedBitmaps().clear();
    for (TBitmap* b : bitmaps) {
        TBitmap::Native& n = b->NativePart();
        // Cleared before the report, so that drawing inside the handler starts a new area and
        // waits for the next flush.
        n.hasPending = false;
        if (b->OnChange)
            b->OnChange(n.pending);
    }
}

// Returns false with out untouched if the signature, format, size limits or exact byte count do
// not match.
bool ReadPredecodedPixels(std::span<const std::uint8_t> bytes, PixelBuffer& out)
{
    // "KVPIXELS", width, height and the pixel format as little-endian 32-bit
    // numbers, then the rows of 32-bit pixels (0xAARRGGBB) without padding.
    constexpr std::size_t header = 20;
    if (bytes.size() < header || std::memcmp(bytes.data(), "KVPIXELS", 8) != 0)
        return false;
    // Put together byte by byte, so neither the machine's byte order nor the data's alignment
    // matters.
    const auto u32 = [bytes](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
               | std::uint32_t(bytes[at + 3]) << 24;
    };
    // The limit of 16384 a side keeps the byte count at no more than 2^30, so the product below
    // cannot overflow even a 32-bit size_t.
    const std::uint32_t width = u32(8), height = u32(12), format = u32(16);
    // QImage's RGB32 (4) and ARGB32_Premultiplied (6), the two the tool writes.
    if ((format != 4 && format != 6) || width == 0 || height == 0 || width > 16384 || height > 16384
        || bytes.size() - header != std::size_t(width) * height * 4)
        return false;
    out.width = int(width);
    out.height = int(height);
    out.pixels.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        std::uint32_t p = u32(header + 4 * i);
        // RGB32 carries no transparency. The top byte is forced to opaque because Blit skips
        // pixels where it is zero.
        if (format == 4)
            p |= 0xFF000000u;
        out.pixels[i] = p;
    }
    return true;
}

// ---- TJPEGImage ------------------------------------------------------------

TJPEGImage::TJPEGImage() : native_(std::make_unique<Native>()) {}
TJPEGImage::~TJPEGImage() = default;

std::unique_ptr<TJPEGImage> JpegFromPixels(PixelBuffer pixels)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->NativePart().image = std::move(pixels);
    return jpeg;
}

std::unique_ptr<TJPEGImage> TJPEGImage::FromBytes(std::span<const std::uint8_t> /*bytes*/)
{
    throw EInvalidGraphic("Invalid JPEG image: no decoder in this build");
}

int TJPEGImage::Width() const { return native_->image.width; }
int TJPEGImage::Height() const { return native_->image.height; }

void TJPEGImage::Draw(platform::Surface& surface, const TRect& dest) const { Blit(native_->image, surface.pixels, dest.Left, dest.Top); }

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return JpegFromPixels(native_->image); }

// ---- TCanvas ---------------------------------------------------------------

TCanvas::TCanvas(TBitmap* target) : target_(target), native_(std::make_unique<Native>()) {}
TCanvas::TCanvas() : native_(std::make_unique<Native>()) {}
TCanvas::~TCanvas() = default;

namespace {

// A canvas on a bitmap asks for its image anew each time; one without a bitmap uses the buffer set
// in its native part. That may be null, and the drawing methods then draw nothing.
PixelBuffer* PixelsOf(TCanvas& canvas) { return canvas.Target() ? &canvas.Target()->NativePart().image : canvas.NativePart().pixels; }

// A canvas without a bitmap has nobody to report to, so its changes are not recorded.
void Changed(TCanvas& canvas, const TRect& area)
{
    if (canvas.Target())
        BitmapChanged(*canvas.Target(), area);
}

} // namespace

void TCanvas::LineTo(int x, int y)
{
    // The pen moves before the checks below, so a clear pen or a missing buffer still shifts the
    // start of the next line.
    const TPoint from = PenPos;
    PenPos = TPoint(x, y);
    PixelBuffer* p = PixelsOf(*this);
    if (!p || Pen.Style == psClear)
        return;
    const std::uint32_t pixel = ToPixel(Pen.Color);
    const std::int64_t dx = std::int64_t(x) - from.x, dy = std::int64_t(y) - from.y;
    if (target_ && Pen.Width <= MaxStampPen && std::abs(dx) <= MaxStampReach && std::abs(dy) <= MaxStampReach) {
        // The scratch image: the line's box and a margin of the pen's width and one.
        const int margin = Pen.Width + 1;
        // The box is relative to the line's start. From (10,10) to (15,12) with pen 1, the margin
        // is 2 and the box runs from (-2,-2) to (7,4): a frame of 10 by 7 with the line from (2,2)
        // to (7,4). The sink adds 8 to both axes, which brings (2,2) back to (10,10).
        const int left = int(std::min<std::int64_t>(0, dx)) - margin, top = int(std::min<std::int64_t>(0, dy)) - margin;
        const int right = int(std::max<std::int64_t>(0, dx)) + margin, bottom = int(std::max<std::int64_t>(0, dy)) + margin;
        raster::LineSpans(-left, -top, int(dx) - left, int(dy) - top, Pen.Width,
                          TRect(0, 0, right - left + 1, bottom - top + 1),
                          Setter(*p, std::int64_t(from.x) + left, std::int64_t(from.y) + top, pixel));
    } else {
        raster::LineSpans(from.x, from.y, x, y, Pen.Width, TRect(0, 0, p->width, p->height), Setter(*p, 0, 0, pixel));
    }
    const int w = std::max(1, Pen.Width);
    // Widened by the full pen width on each side, with one more at the right and bottom as those
    // are exclusive. It is not cut to the bitmap, so a handler can receive coordinates outside it.
    Changed(*this, TRect(std::min(from.x, x) - w, std::min(from.y, y) - w, std::max(from.x, x) + w + 1, std::max(from.y, y) + w + 1));
}

void TCanvas::FillRect(const TRect& rect)
{
    if (PixelBuffer* p = PixelsOf(*this)) {
        raster::FillRect(*p, rect, ToPixel(Brush.Color));
        Changed(*this, rect);
    }
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    PixelBuffer* p = PixelsOf(*this);
    if (!p || points.empty())
        return;
    const std::uint32_t brush = ToPixel(Brush.Color);
    bool stamped = false;
    if (target_ && Pen.Style == psClear && points.size() <= MaxStampPoints) {
        // The scratch image: the corners' box and two pixels around it.
        TPoint corners[MaxStampPoints];
        // Starts at 0 because the corners are taken relative to the first, which is itself the
        // origin.
        int left = 0, top = 0, right = 0, bottom = 0;
        bool near = true;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::int64_t px = std::int64_t(points[i].x) - points[0].x, py = std::int64_t(points[i].y) - points[0].y;
            // Tested before the narrowing to int; one corner too far away sends the whole polygon
            // down the direct path.
            near = near && std::abs(px) <= MaxStampReach && std::abs(py) <= MaxStampReach;
            if (!near)
                break;
            corners[i] = TPoint(int(px), int(py));
            left = std::min(left, int(px));
            top = std::min(top, int(py));
            right = std::max(right, int(px));
            bottom = std::max(bottom, int(py));
        }
        if (near) {
            left -= 2;
            top -= 2;
            right += 2;
            bottom += 2;
            // Shifts the corners so that the frame begins at (0,0). For (100,50), (110,50),
            // (100,60) the frame is 15 by 15, the first corner sits at (2,2), and the sink's
            // offset of (98,48) puts it back in place.
            for (std::size_t i = 0; i < points.size(); ++i)
                corners[i] = TPoint(corners[i].x - left, corners[i].y - top);
            raster::PolygonSpans(std::span<const TPoint>(corners, points.size()), true,
                                 TRect(0, 0, right - left + 1, bottom - top + 1),
                                 Setter(*p, std::int64_t(points[0].x) + left, std::int64_t(points[0].y) + top, brush));
            stamped = true;
        }
    }
    if (!stamped) {
        const TRect whole(0, 0, p->width, p->height);
        raster::PolygonSpans(points, true, whole, Setter(*p, 0, 0, brush));
        // The desktop strokes an outlined polygon as one closed path with
        // round joins; the program draws none, and here each side is a line
        // of its own.
        if (Pen.Style != psClear)
            for (std::size_t i = 0; i < points.size(); ++i) {
                const TPoint& a = points[i];
                // The remainder joins the last corner to the first and so closes the outline.
                const TPoint& b = points[(i + 1) % points.size()];
                raster::LineSpans(a.x, a.y, b.x, b.y, Pen.Width, whole, Setter(*p, 0, 0, ToPixel(Pen.Color)));
            }
    }
    TRect box(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const TPoint& q : points)
        box = Unite(box, TRect(q.x, q.y, q.x, q.y));
    const int w = std::max(1, Pen.Width);
    Changed(*this, TRect(box.Left - w, box.Top - w, box.Right + w + 1, box.Bottom + w + 1));
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
    PixelBuffer* p = PixelsOf(*this);
    if (!p || !graphic)
        return;
    platform::Surface surface(*p);
    // Drawn at the graphic's own size, through a surface that wraps this canvas's buffer.
    graphic->Draw(surface, TRect(x, y, x + graphic->Width(), y + graphic->Height()));
    Changed(*this, TRect(x, y, x + graphic->Width(), y + graphic->Height()));
}

std::uint64_t platform::HashOf(const TBitmap& bitmap)
{
    const PixelBuffer& image = PixelsOf(bitmap);
    PixelHash hash;
    // Rows go in from the top down, each at the image's full width; an image without rows adds
    // nothing.
    for (int y = 0; y < image.height; ++y)
        hash.Add(image.Row(y), image.width);
    return hash.Value();
}
