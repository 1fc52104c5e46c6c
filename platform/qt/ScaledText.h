// Text in a font that has only bitmaps, on a device drawn at more than one
// pixel per pixel of the layout (a scaled window).
//
// Qt draws such a font's glyphs at their own size under any scale while it
// scales their advances, so a caption comes out small and spaced apart
// ("S t a r t"). Here the text is set at the layout's size and its pixels
// are scaled with the rest of the window; an outline font, or an unscaled
// device, is drawn as it is.
#pragma once

class QPainter;
class QRect;
class QString;
class QStyle;

namespace platform {

// As painter.drawText(rect, flags, text), in the painter's font and pen.
void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text);

// The widgets' style (Fusion), whose item texts (button captions) are
// drawn the same way.
QStyle* CreateWidgetStyle();

} // namespace platform
