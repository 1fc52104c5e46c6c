#include "platform/X11.h"

#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

namespace x11 {

namespace {

xcb_connection_t* QtConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

void (*g_connectionLost)() = nullptr;

int ConnectionLost(Display*)
{
    g_connectionLost();
    return 0;
}

} // namespace

DisplayProbe::DisplayProbe(const QByteArray& display) : connection_(xcb_connect(display.constData(), nullptr)) {}

DisplayProbe::~DisplayProbe()
{
    xcb_disconnect(connection_);
}

bool DisplayProbe::Reachable() const
{
    return xcb_connection_has_error(connection_) == 0;
}

// Sets the native window's background to the colour; false where the
// window system or its visual does not allow it (then Qt paints).
bool SetWindowBackground(QWidget* widget, const QColor& colour)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Only on a true-colour screen is the pixel the colour's 8-bit channels.
    if (!screen || (screen->root_depth != 24 && screen->root_depth != 32))
        return false;
    const auto window = static_cast<xcb_window_t>(widget->winId());
    const std::uint32_t pixel = (static_cast<std::uint32_t>(colour.red()) << 16)
                                | (static_cast<std::uint32_t>(colour.green()) << 8)
                                | static_cast<std::uint32_t>(colour.blue());
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
    xcb_flush(connection);
    return true;
}

bool WindowViewable(QWidget* widget)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || xcb_connection_has_error(connection))
        return true;
    const auto window = static_cast<xcb_window_t>(widget->winId());
    xcb_get_window_attributes_reply_t* reply
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!reply)
        return true;
    const bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool ConnectionBroken()
{
    xcb_connection_t* connection = QtConnection();
    return connection && xcb_connection_has_error(connection) != 0;
}

void OnConnectionLost(void (*ended)())
{
    if (!QtConnection())
        return;
    // Qt's xcb platform shares its connection with an Xlib display and has
    // Xlib report a broken connection: Xlib then prints its own lines and
    // calls exit() from whatever the program was doing.
    g_connectionLost = ended;
    XSetIOErrorHandler(ConnectionLost);
}

} // namespace x11
