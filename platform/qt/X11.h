// The few X11 calls the layer makes itself, over libxcb, for what Qt does
// not offer: probing the display before Qt's xcb platform would abort on
// it (with the monitor the program belongs on), the end of the connection,
// a window background that the X server paints, whether a window is really
// on the screen, and whether the connection to the server broke.
#pragma once

class QByteArray;
class QColor;
class QWidget;
struct xcb_connection_t;

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace x11 {

// The Xft.dpi of a resource database's text (RESOURCE_MANAGER); 0 if none.
int XftDpiOf(std::string_view resources);

// A lit monitor: its RandR output's name (which Qt's xcb platform gives its
// screen) and its place on the root window, in pixels.
struct Monitor {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Its place in the server's monitor list, which Xinerama's and so the
    // window manager's monitor indices share.
    int index = 0;
    // Whether Qt's xcb platform lists its screen first: the primary
    // monitor, else the server's first (set by ProgramMonitor).
    bool firstScreen = false;
};

// The monitor of these that the program belongs on: the primary one where
// there is one (primaryIndex, -1 if none), else the one holding the
// pointer, else the first. Null for none.
const Monitor* ChooseMonitor(const std::vector<Monitor>& monitors, int primaryIndex, int pointerX, int pointerY);

// What the program's one window covers: the monitor it belongs on and
// every monitor overlapping it (a mirror, the same picture at another
// size), whose union it covers; the main window is centred on `monitor`.
struct ProgramOutputs {
    Monitor monitor;
    Monitor cover;
    std::vector<int> shown; // the indices of the monitors in `cover`
    // The monitors at the union's top, bottom, left and right edges, as
    // _NET_WM_FULLSCREEN_MONITORS names them.
    std::vector<int> edges;
};
ProgramOutputs OutputsShowing(const std::vector<Monitor>& monitors, const Monitor& chosen);

// The same, asked now over Qt's connection (nothing on other window
// systems, without RandR or with no monitor lit).
std::optional<ProgramOutputs> CurrentProgramOutputs();

// The desktop's Xft.dpi now, over Qt's connection; 0 if none.
int CurrentResourceDpi();

// Calls `changed` after each X event that may change the monitors or the
// density (RandR's, a new resource database). Once; X11 only.
void OnScreenEvents(std::function<void()> changed);

// Asks the window manager to take the full-screen window over every
// monitor of `outputs` (_NET_WM_FULLSCREEN_MONITORS); one that knows no
// such request keeps the window on the monitor its geometry names.
void FullScreenOn(QWidget* widget, const ProgramOutputs& outputs);

// A rectangle of the X server's pixels.
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What of `cover` lies outside `window`: up to four bands, above and below
// the window across the whole cover, left and right of it beside it.
std::vector<Area> Uncovered(const Area& cover, const Area& window);

// Keeps what of `cover` the widget's window does not reach in the colour,
// with windows that the window manager does not manage (no task entry, no
// focus; clicks stop there): a full-screen window is kept to one monitor
// by a window manager that takes a mirror of another size for the same
// monitor (xfwm4 counts monitors at one place once). An empty cover, or a
// window that reaches all of it, leaves none.
void FillBeyond(QWidget* widget, const Area& cover, const QColor& colour);

// A connection to the X server at a display name, held only while it
// lives. The server resets when its last client leaves, and while it
// resets it takes no new one: a probe that let go before Qt connected
// could make the very connection it checked for fail, where the program
// is the server's only client (a kiosk started with xinit).
class DisplayProbe {
public:
    // Gives up on a server that has not answered within answerWithin.
    explicit DisplayProbe(const QByteArray& display,
                          std::chrono::milliseconds answerWithin = std::chrono::seconds(5));
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;
    // Whether the server answered in time, be it with a refusal.
    bool Answered() const;
    // Whether the server answered and took the connection.
    bool Reachable() const;
    // Why the server refused the connection, in its own words ("Authorization
    // required, ..."); empty where it did not refuse.
    const std::string& Refusal() const { return refusal_; }
    // The resolution the desktop set in the server's resources (Xft.dpi),
    // read as Qt's xcb platform reads it: a whole number, else 0.
    int ResourceDpi() const;
    // The monitor the program belongs on: the one the user made primary
    // (RandR), else the one with the pointer, else the first; nothing
    // where the server has no RandR or no monitor lit.
    std::optional<Monitor> ProgramMonitor() const;

private:
    xcb_connection_t* connection_ = nullptr; // null where the server did not answer in time
    std::string refusal_;
};

// Makes the server fill the native window with the colour, so nothing of
// it needs painting by Qt; false where that is not possible (another
// window system, or a screen that is not true-colour).
bool SetWindowBackground(QWidget* widget, const QColor& colour);

// Whether the X server shows the widget's window: it and every window
// above it (the window manager's frame) are mapped. True on other window
// systems, which are not asked.
bool WindowViewable(QWidget* widget);

// Whether Qt's connection to the X server has failed (the server went
// away); false on other window systems.
bool ConnectionBroken();

// Calls `ended` (which must not return) when the connection to the X
// server fails, instead of Xlib's own report and exit. Call once Qt is
// connected; does nothing on other window systems.
void OnConnectionLost(void (*ended)());

} // namespace x11
