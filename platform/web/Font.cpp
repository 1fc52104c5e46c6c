#include "platform/Font.h"

#include "core/MulDiv.h"
#include "platform/Graphics.h"

#include <cstdlib>

int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }

void TFont::SetSize(int points)
{
    height_ = -MulDiv(points, ScreenPixelsPerInch(), 72);
    Changed();
}

void TFont::Assign(const TFont& other)
{
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    Changed();
}

String TFont::Family() const
{
    // The same embedded metric-compatible face as on the desktop for Arial.
    // The desktop's "MS Sans Serif" has bitmaps only, which browsers do not
    // draw; its text is set in the outline face until the layer draws those
    // bitmaps itself.
    return name_ == "Arial" || name_ == "MS Sans Serif" ? String("Kvarlet Sans") : name_;
}

int TFont::PixelSize() const { return height_ == 0 ? 13 : std::abs(height_); }
