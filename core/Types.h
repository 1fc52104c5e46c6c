// Plain value types shared by the layer and the program.
#pragma once

#include <algorithm>
#include <cstdint>

// A colour as the form descriptions store it: red in the lowest byte.
// Values with the top bit set are system colours (clWindowText, ...).
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
constexpr TColor clWindow = static_cast<TColor>(0x80000005u);

// Windows' <wingdi.h> has macros of these names with the same values: where
// it came first they stand, and where it comes later they take over. The
// core itself never includes it (its names, META_* and MulDiv among them,
// would collide with the core's own).
#ifndef GetRValue
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor RGB(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
#endif

struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(std::int32_t ax, std::int32_t ay) : x(ax), y(ay) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive, as in every rectangle the canvas takes.
struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
};

constexpr TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }
// The smallest rectangle that holds both.
constexpr TRect Unite(const TRect& a, const TRect& b)
{
    return TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
}
constexpr TPoint Point(int x, int y) { return TPoint(x, y); }
