// The few X11 calls the layer makes itself, over libxcb, for what Qt does
// not offer: probing the display before Qt's xcb platform would abort on
// it, and a window background that the X server paints.
#pragma once

class QByteArray;
class QColor;
class QWidget;
struct xcb_connection_t;

namespace x11 {

// A connection to the X server at a display name, held only while it
// lives. The server resets when its last client leaves, and while it
// resets it takes no new one: a probe that let go before Qt connected
// could make the very connection it checked for fail, where the program
// is the server's only client (a kiosk started with xinit).
class DisplayProbe {
public:
    explicit DisplayProbe(const QByteArray& display);
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;
    // Whether the server answered.
    bool Reachable() const;

private:
    xcb_connection_t* connection_;
};

// Makes the server fill the native window with the colour, so nothing of
// it needs painting by Qt; false where that is not possible (another
// window system, or a screen that is not true-colour).
bool SetWindowBackground(QWidget* widget, const QColor& colour);

} // namespace x11
