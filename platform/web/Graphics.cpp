/*
 * Gives the page's pixel density and spells colours for its styles.
 */
#include "platform/web/Graphics.h"

#include "platform/Screen.h"

int ScreenPixelsPerInch()
{
    // CSS pixels are defined at 96 per inch.
    return 96;
}

String ToCss(TColor color)
{
    static const char digits[] = "0123456789abcdef";
    const std::uint32_t p = ToPixel(color);
    String css = "#";
    // Highest digit first, bits above 23 dropped: 0xFF8000 gives "#ff8000".
    for (int shift = 20; shift >= 0; shift -= 4)
        css += digits[(p >> shift) & 0xF];
    return css;
}
