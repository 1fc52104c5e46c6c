// Text in a font that has only bitmaps, on a device drawn at more than one
// pixel per pixel of the layout (a scaled window).
//
// Qt draws such a font's glyphs at their own size under any scale while it
// scales their advances, so a caption comes out small and spaced apart
// ("S t a r t"). At a whole factor the text is set at the layout's size and
// its pixels are scaled with the rest of the window (square blocks); between
// whole factors (1.5 at 144 dpi) it is set in the carried outline face
// (kOutlineFace) at the device's pixels, as Qt offers only the face's
// 13-pixel strike and resampled pixels would come out grey; condensed
// where it would run wider than the bitmap face. An outline font,
// or an unscaled device, is drawn as it is.
#pragma once

class QPainter;
class QRect;
class QString;
class QStyle;

namespace platform {

// The outline face that stands in for a bitmap-only one between whole factors.
inline constexpr char kOutlineFace[] = "Kvarlet Sans";

// As painter.drawText(rect, flags, text), in the painter's font and pen.
void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text);

// The widgets' style (Fusion), whose item texts (button captions) are
// drawn the same way, and whose sliders' tick marks are set at the device's
// pixels between whole factors, evenly.
QStyle* CreateWidgetStyle();

} // namespace platform
