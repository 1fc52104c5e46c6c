/*
 * Sends X requests over two sorts of connection: Qt's own, borrowed through QtConnection() for
 * work on widgets, and private ones that DisplayProbe and Clock open and close themselves. The
 * widget functions fetch Qt's connection on each call and return a neutral answer when there is
 * none. Requests are only buffered by xcb, so the functions that change something end with a
 * flush, while those that ask something block until the reply comes. Replies belong to the caller
 * and are freed once the last pointer into them has been used. Atoms are looked up on first use
 * and kept in statics.
 */
#include "platform/X11.h"

#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Last: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

namespace x11 {

namespace {

// Borrowed, never owned: callers must not disconnect it. Null when Qt runs on another platform or
// the application object does not exist.
xcb_connection_t* QtConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

// Set by OnConnectionLost before it installs the handler, so ConnectionLost can call it without a
// null check.
void (*g_connectionLost)() = nullptr;

int ConnectionLost(Display*)
{
    // Expected not to return. If it did, Xlib would end the process itself, whatever value this
    // handler gives back.
    g_connectionLost();
    return 0;
}

} // namespace

// xcb_connect returns a connection object even when it fails, with the error recorded in it, so
// connection_ is never null.
DisplayProbe::DisplayProbe(const QByteArray& display) : connection_(xcb_connect(display.constData(), nullptr)) {}

DisplayProbe::~DisplayProbe()
{
    // Also required for a failed connection, whose object still has to be released.
    xcb_disconnect(connection_);
}

bool DisplayProbe::Reachable() const
{
    return xcb_connection_has_error(connection_) == 0;
}

int DisplayProbe::ResourceDpi() const
{
    if (!Reachable())
        return 0;
    // The first screen's root window, which is where the resource property is kept by convention.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen)
        return 0;
    // The resources are a few kilobytes; 64 KB is far beyond any desktop's.
    const auto cookie = xcb_get_property(connection_, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    // Waits for the server. The length asked for above counts 4-byte units: 16384 * 4 = 65536
    // bytes.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply)
        return 0;
    // A view into the reply, not a copy and not null-terminated, so it must be parsed before the
    // reply is freed. A property that is not set gives an empty text and so 0.
    const std::string_view text(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    const int dpi = XftDpiOf(text);
    std::free(reply);
    return dpi;
}

// Takes the text line by line and keeps the last usable value: "Xft.dpi: 96" followed by "Xft.dpi:
// 144" gives 144, and a further "Xft.dpi: 96.5" leaves it at 144, since parsing stops at the
// point.
int XftDpiOf(std::string_view resources)
{
    int dpi = 0;
    while (!resources.empty()) {
        // Without a final newline find() gives npos, which becomes the text's size. The second min
        // below then keeps end + 1 from passing the end, so the last line empties the view and the
        // loop stops.
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(std::min(end + 1, resources.size()));
        constexpr std::string_view name = "Xft.dpi:";
        if (!line.starts_with(name))
            continue;
        line.remove_prefix(name.size());
        // from_chars skips no leading blanks, and the check that it used the whole line would fail
        // on trailing ones, hence the trimming on both sides.
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!line.empty() && blank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && blank(line.back()))
            line.remove_suffix(1);
        // A later line overrides an earlier one, as in any resource database;
        // a value that is not a whole number is ignored, as Qt ignores it.
        int value = 0;
        const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // Overflow is reported through error. Zero and negative numbers are refused, which leaves
        // 0 free to mean "none".
        if (error == std::errc() && next == line.data() + line.size() && value > 0)
            dpi = value;
    }
    return dpi;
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
    // winId() creates the native window if the widget has none yet.
    const auto window = static_cast<xcb_window_t>(widget->winId());
    // Red in the high byte, blue in the low one: (18, 52, 86) becomes 0x123456.
    const std::uint32_t pixel = (static_cast<std::uint32_t>(colour.red()) << 16)
                                | (static_cast<std::uint32_t>(colour.green()) << 8)
                                | static_cast<std::uint32_t>(colour.blue());
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
    // A new background pixel does not repaint what is already shown; clearing does. Width and
    // height 0 reach to the window's edges, and the first 0 asks for no Expose events, so Qt is
    // not told to paint.
    xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
    xcb_flush(connection);
    // Means the requests were sent; the server's verdict on them is not awaited.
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
    // No reply, for instance for a window that is gone, counts as viewable, just as a missing
    // connection does.
    if (!reply)
        return true;
    const bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

namespace {

// A connection of the layer's own, with a window of its own, only to learn
// the server's time: a property change there comes back with it, and its
// events never mix with Qt's.
class Clock {
public:
    explicit Clock(const char* display) : connection_(xcb_connect(display, nullptr))
    {
        // Leaves window_ at 0, by which Now() knows there is no clock.
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        // The server reports property changes only to clients that selected them; without this
        // mask Now() would wait for an event that never comes.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    }
    ~Clock() { xcb_disconnect(connection_); }

    // The server's time now; XCB_CURRENT_TIME where the server is gone.
    xcb_timestamp_t Now()
    {
        if (!window_ || xcb_connection_has_error(connection_))
            return XCB_CURRENT_TIME;
        // Appending zero bytes leaves the property's content as it was, yet the server still sends
        // a PropertyNotify carrying its time.
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection_);
        // Blocks until an event arrives; null means the connection failed and ends the loop.
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            // The top bit only marks events sent by another client, so it is masked off before the
            // type is compared.
            const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time = property ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            std::free(event);
            if (property)
                return time;
        }
        return XCB_CURRENT_TIME;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
};

// The 0 asks the server to create a name it does not know, so XCB_ATOM_NONE comes back only when
// the request itself fails.
xcb_atom_t Intern(xcb_connection_t* connection, std::string_view name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

void KeepOffTaskbar(QWidget* widget)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || xcb_connection_has_error(connection))
        return;
    static const xcb_atom_t state = Intern(connection, "_NET_WM_STATE");
    static const xcb_atom_t wanted[]
        = {Intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"), Intern(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE)
        return;
    // Added to what the property holds: Qt merges its own states into it
    // when it maps the window.
    const auto window = static_cast<xcb_window_t>(widget->winId());
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    const auto* held = reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
    // The length is in bytes: two atoms are 8 bytes, so 8 / 4 = 2. A property that is not set has
    // format 0 and counts as empty, and both atoms are then added.
    const int count = reply && reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
    // Atoms already present are skipped, so calling this before each show does not pile up
    // duplicates.
    for (const xcb_atom_t atom : wanted)
        if (atom != XCB_ATOM_NONE && std::find(held, held + count, atom) == held + count)
            xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1, &atom);
    std::free(reply);
    xcb_flush(connection);
}

void SetTransientFor(QWidget* widget, QWidget* owner)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || xcb_connection_has_error(connection))
        return;
    const auto window = static_cast<xcb_window_t>(widget->winId());
    if (owner) {
        const auto ownerWindow = static_cast<xcb_window_t>(owner->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                            1, &ownerWindow);
    } else {
        xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection);
}

bool StackedAbove(QWidget* upper, QWidget* lower)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || xcb_connection_has_error(connection))
        return false;
    static const xcb_atom_t stacking = Intern(connection, "_NET_CLIENT_LIST_STACKING");
    // The window manager publishes its list on the root window.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!reply)
        return false;
    // Bottom to top.
    const auto* order = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
    const auto* end = order + count;
    const auto* up = std::find(order, end, static_cast<xcb_window_t>(upper->winId()));
    const auto* low = std::find(order, end, static_cast<xcb_window_t>(lower->winId()));
    // The pointers compare as positions in the list: with A, B, C, C at 2 is above A at 0. A
    // window not listed, or one compared with itself, gives false.
    const bool above = up != end && low != end && up > low;
    std::free(reply);
    return above;
}

void ActivateNow(QWidget* widget)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || xcb_connection_has_error(connection))
        return;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Opened on the first call and kept for later ones, on the same display as Qt so that both
    // share one server's time. A null name lets xcb use the DISPLAY variable.
    static Clock clock(native && native->display() ? DisplayString(native->display()) : nullptr);
    const xcb_timestamp_t now = clock.Now();
    // XCB_CURRENT_TIME is how Now() reports failure; without a real time no request is sent.
    if (now == XCB_CURRENT_TIME)
        return;
    static const xcb_atom_t activeWindow = Intern(connection, "_NET_ACTIVE_WINDOW");
    if (activeWindow == XCB_ATOM_NONE)
        return;
    // Zeroed, so the remaining data fields, among them the requestor's active window, read as
    // "none".
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(widget->winId());
    event.type = activeWindow;
    event.data.data32[0] = 1; // from an application
    event.data.data32[1] = now;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Sent to the root with the substructure masks, because that is where the window manager
    // listens; event.window names the window to activate.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

bool ConnectionBroken()
{
    xcb_connection_t* connection = QtConnection();
    // Reads the error xcb has already recorded and asks the server nothing, so a lost server shows
    // only after traffic on the connection has failed.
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
    // Installed for the whole process and last, once the callback is in place. `ended` must not be
    // null, as ConnectionLost calls it unchecked.
    XSetIOErrorHandler(ConnectionLost);
}

} // namespace x11
