// The few X11 calls the layer makes itself, over libxcb, for what Qt does
// not offer: probing the display before Qt's xcb platform would abort on
// it, and a window background that the X server paints.
#pragma once

class QByteArray;
class QColor;
class QWidget;

namespace x11 {

// Whether an X server answers at this display name.
bool DisplayReachable(const QByteArray& display);

// Makes the server fill the native window with the colour, so nothing of
// it needs painting by Qt; false where that is not possible (another
// window system, or a screen that is not true-colour).
bool SetWindowBackground(QWidget* widget, const QColor& colour);

} // namespace x11
