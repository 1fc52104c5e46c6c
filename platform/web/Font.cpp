#include "platform/Font.h"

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
