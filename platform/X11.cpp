#include "platform/X11.h"

#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>

namespace x11 {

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
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native || !native->connection())
        return false;
    xcb_connection_t* connection = native->connection();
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

} // namespace x11
