// What playing a placeable metafile means, the same for both backends: how
// each of its windows maps onto the rectangle it is drawn in, and how wide
// its pens are there. The backends draw the shapes their own way.
#pragma once

#include "core/WmfReader.h"

#include <algorithm>
#include <cmath>

namespace platform::metafile {

// A window onto a destination: x' = x * sx + dx, y' = y * sy + dy.
struct Mapping {
    double sx, sy, dx, dy;
};

inline Mapping MapWindow(const core::wmf::Window& w, int left, int top, int width, int height)
{
    const double sx = double(width) / w.extX;
    const double sy = double(height) / w.extY;
    return {sx, sy, left - w.orgX * sx, top - w.orgY * sy};
}

// Caps the absurd widths a damaged file can ask for; no real drawing comes
// near it, and a rasteriser's work grows with the width. `scale` is the
// device's pixels per destination pixel.
inline double MaxPenWidth(int width, int height, double scale)
{
    return std::min(4.0 * std::max(width, height) * std::max(scale, 1.0), 1e6);
}

// A pen's width in device pixels, `unit` being one window unit's: whole
// pixels, at least one, as on a GDI device.
inline int DevicePenWidth(int penWidth, double unit, double maxWidth)
{
    return std::max(1, int(std::lround(std::min(penWidth * unit, maxWidth))));
}

} // namespace platform::metafile
