/*
 * Converts between points and pixel heights at the screen's resolution, and copies one font's
 * values into another.
 */
#include "platform/Font.h"

#include "core/MulDiv.h"
#include "platform/Screen.h"

#include <cstdlib>

int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }

void TFont::SetSize(int points)
{
    // At 96 pixels per inch, 8 points come to 10.67, rounded to a height of -11.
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

int TFont::PixelSize() const { return height_ == 0 ? 13 : std::abs(height_); }
