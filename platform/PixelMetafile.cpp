/*
 * Rasterises a metafile's shapes once, when it is read, and afterwards copies the stored pixels.
 * FromBytes parses the bytes, takes the pixel size for the given resolution and has Play draw the
 * shapes in order; Native keeps the result beside the shapes. Draw copies those pixels unscaled,
 * while RenderMetafile plays the shapes again at another size. Alpha links the steps: 0 marks a
 * pixel that no shape touched, 255 a drawn one.
 */
#include "platform/Metafile.h"

#include "platform/PixelGraphics.h"

#include "platform/MetafilePlay.h"

#include <cmath>

namespace wmf = core::wmf;

namespace {

std::uint32_t ToPixel(const wmf::Rgb& c)
{
    // Full alpha marks the pixel as drawn; with alpha 0, Draw would skip it.
    return 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

// The shapes played onto a transparent buffer, each shape's window mapped
// onto the whole buffer.
PixelBuffer Play(const wmf::Metafile& drawing, int width, int height)
{
    PixelBuffer out;
    out.Resize(width, height, 0);
    const double maxPenWidth = platform::metafile::MaxPenWidth(width, height, 1.0);
    for (const wmf::Shape& s : drawing.shapes) {
        const auto m = platform::metafile::MapWindow(s.window, 0, 0, width, height);
        std::vector<TPoint> points;
        points.reserve(s.points.size());
        for (const TPoint& p : s.points)
            points.emplace_back(int(std::lround(p.x * m.sx + m.dx)), int(std::lround(p.y * m.sy + m.dy)));
        std::vector<std::uint16_t> counts = s.counts;
        // A shape without counts is one figure made of all its points.
        if (counts.empty())
            counts.push_back(static_cast<std::uint16_t>(points.size()));
        // The fill comes before the outline, so the pen's pixels stay on top. All figures go into
        // one call because the fill rule has to count them together, for instance to leave a hole
        // where one lies inside another.
        if (s.kind != wmf::ShapeKind::Polyline && !s.brush.null)
            raster::FillPolygon(out, points, counts, s.fill == wmf::FillMode::Winding, ToPixel(s.brush.color));
        if (s.pen.style == wmf::PenStyle::Null)
            continue;
        const int penWidth = platform::metafile::DevicePenWidth(s.pen.width, std::abs(m.sx), maxPenWidth);
        std::size_t first = 0;
        for (std::uint16_t n : counts) {
            const bool closed = s.kind != wmf::ShapeKind::Polyline;
            // A closed figure gets one line more, from its last point back to its first: with n =
            // 4, i runs to 3 and (3 + 1) % 4 is 0. A polyline of 4 points stops at i = 2. With n =
            // 0 the loop never runs, so the remainder by zero is not reached.
            for (std::size_t i = 0; i + 1 < n + (closed ? 1u : 0u); ++i)
                raster::Line(out, points[first + i], points[first + (i + 1) % n], penWidth, ToPixel(s.pen.color));
            first += n;
        }
    }
    return out;
}

} // namespace

// The drawing, and its pixels at the size it is drawn at; immutable once
// read and rendered, so clones share them.
struct TMetafile::Native {
    std::shared_ptr<const wmf::Metafile> drawing;
    std::shared_ptr<const PixelBuffer> pixels;
};

TMetafile::TMetafile(std::unique_ptr<Native> native, int width, int height)
    : native_(std::move(native)), width_(width), height_(height)
{
}

TMetafile::~TMetafile() = default;

std::unique_ptr<TMetafile> TMetafile::FromBytes(std::span<const std::uint8_t> bytes)
{
    return FromBytes(bytes, ScreenPixelsPerInch());
}

std::unique_ptr<TMetafile> TMetafile::FromBytes(std::span<const std::uint8_t> bytes, int pixelsPerInch)
{
    const wmf::Metafile drawing = wmf::Read(bytes);
    const wmf::PixelSize size = drawing.SizeAtPpi(pixelsPerInch);
    auto native = std::make_unique<Native>();
    native->drawing = std::make_shared<const wmf::Metafile>(drawing);
    native->pixels = std::make_shared<const PixelBuffer>(Play(drawing, size.width, size.height));
    return std::unique_ptr<TMetafile>(new TMetafile(std::move(native), size.width, size.height));
}

std::unique_ptr<TGraphic> TMetafile::Clone() const
{
    return std::unique_ptr<TMetafile>(new TMetafile(std::make_unique<Native>(*native_), width_, height_));
}

const wmf::Metafile& TMetafile::Drawing() const { return *native_->drawing; }

PixelBuffer RenderMetafile(const TMetafile& metafile, int width, int height)
{
    return Play(metafile.Drawing(), width, height);
}

// Uses only the top left corner of dest; its right and bottom neither scale nor clip the picture.
// Pixels outside the target are skipped one by one: with dest.Left = -3, columns 0 to 2 are
// dropped and column 3 lands at x = 0.
void TMetafile::Draw(platform::Surface& surface, const TRect& dest) const
{
    // Transparent where the drawing has no shape.
    PixelBuffer& target = surface.pixels;
    const PixelBuffer& pixels = *native_->pixels;
    const int x = dest.Left, y = dest.Top;
    for (int row = 0; row < pixels.height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= target.height)
            continue;
        for (int col = 0; col < pixels.width; ++col) {
            const int tx = x + col;
            const std::uint32_t p = pixels.Row(row)[col];
            if (tx >= 0 && tx < target.width && (p >> 24) != 0)
                target.Row(ty)[tx] = p;
        }
    }
}
