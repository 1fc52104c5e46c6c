// The few X11 calls the layer makes itself, over libxcb, for what Qt does
// not offer: probing the display before Qt's xcb platform would abort on
// it, the end of the connection, a window background that the X server paints, whether a window is
// really on the screen, whether the connection to the server broke, and the
// hints that keep a full-screen backdrop behind the program's other windows
// and off the task bar.
#pragma once

class QByteArray;
class QColor;
class QWidget;
struct xcb_connection_t;

#include <string_view>

namespace x11 {

// The Xft.dpi of a resource database's text (RESOURCE_MANAGER); 0 if none.
int XftDpiOf(std::string_view resources);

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
    // The resolution the desktop set in the server's resources (Xft.dpi),
    // read as Qt's xcb platform reads it: a whole number, else 0.
    int ResourceDpi() const;

private:
    xcb_connection_t* connection_;
};

// Makes the server fill the native window with the colour, so nothing of
// it needs painting by Qt; false where that is not possible (another
// window system, or a screen that is not true-colour).
bool SetWindowBackground(QWidget* widget, const QColor& colour);

// Whether the X server shows the widget's window: it and every window
// above it (the window manager's frame) are mapped. True on other window
// systems, which are not asked.
bool WindowViewable(QWidget* widget);

// Asks the window manager, through the not yet mapped window's
// _NET_WM_STATE, to keep the widget's window off task bars and pagers
// (Qt offers that only with window types that change stacking and focus).
// The state is dropped whenever the window is withdrawn, so call it before
// each show. Nothing on other window systems.
void KeepOffTaskbar(QWidget* widget);

// Marks the widget's window as transient for the owner's (WM_TRANSIENT_FOR),
// or for none with a null owner: window managers then keep it above the
// owner. Call it right after each show: Qt deletes the property when it
// maps a window of its normal type, and window managers follow a change of
// it. Nothing on other window systems.
void SetTransientFor(QWidget* widget, QWidget* owner);

// Whether the window manager stacks the upper widget's window above the
// lower's (_NET_CLIENT_LIST_STACKING); false where it does not say.
bool StackedAbove(QWidget* upper, QWidget* lower);

// Asks the window manager to activate the widget's window, stamped with
// the server's time of now. Qt stamps its request with the time of the
// last event it has handled; where the window manager has just focused
// another of the program's windows for a click that Qt has not handled yet,
// that time is older than the click, and a window manager that prevents
// focus stealing (mutter) ignores the request. Nothing on other window
// systems.
void ActivateNow(QWidget* widget);

// Whether Qt's connection to the X server has failed (the server went
// away); false on other window systems.
bool ConnectionBroken();

// Calls `ended` (which must not return) when the connection to the X
// server fails, instead of Xlib's own report and exit. Call once Qt is
// connected; does nothing on other window systems.
void OnConnectionLost(void (*ended)());

} // namespace x11
