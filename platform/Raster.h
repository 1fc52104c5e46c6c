// The pixels of the canvas's lines and filled polygons exactly as the
// desktop's QPainter covers them on an image (no antialiasing, whole-pixel
// coordinates), worked out without Qt so that the browser sets the same
// pixels as the desktop.
#pragma once

#include "core/Types.h"

#include <functional>
#include <span>

namespace raster {

// One run of covered pixels: row y, columns left to right, both included.
// The runs of one shape never overlap.
using SpanSink = std::function<void(int y, int left, int right)>;

// A line from (x0, y0) to (x1, y1) with round ends, drawn as the desktop
// draws it: a pen of 1 or less is Qt's one-pixel cosmetic pen, a wider one
// is stroked to its outline and filled. `clip` is the image's rectangle:
// only pixels inside it are given and, as with Qt, a line that leaves it
// may differ by a pixel near the edge from the same line on a larger image.
void LineSpans(int x0, int y0, int x1, int y1, int penWidth, const TRect& clip, const SpanSink& sink);

// A polygon filled without an outline, by the alternate (odd-even) rule or
// the winding rule; closed from its last point to its first.
void PolygonSpans(std::span<const TPoint> points, bool oddEven, const TRect& clip, const SpanSink& sink);

} // namespace raster
