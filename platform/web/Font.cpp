#include "platform/Font.h"

#include "platform/web/Dom.h"

// The page keeps no form of its own: elements take the family and size.
struct TFont::Native {};

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}

String TFont::Family() const
{
    // The same embedded metric-compatible face as on the desktop for Arial.
    // The desktop's "MS Sans Serif" has bitmaps only, which browsers do not
    // draw; its text is set in the outline face until the layer draws those
    // bitmaps itself.
    return name_ == "Arial" || name_ == "MS Sans Serif" ? String("Kvarlet Sans") : name_;
}

platform::TextExtent platform::MeasureText(const TFont& font, const String& text)
{
    const TFontStyles& s = font.Style();
    // The line height of the embedded faces: 1.15 of the pixel size, rounded up.
    return {web::MeasureText(text, font.Family(), font.PixelSize(), s.Bold, s.Italic), (font.PixelSize() * 115 + 99) / 100};
}
