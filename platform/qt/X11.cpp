#include "platform/qt/X11.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWindow>
#include <QColor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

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

DisplayProbe::DisplayProbe(const QByteArray& display, std::chrono::milliseconds answerWithin)
{
    // xcb_connect blocks until the server answers its set-up, and a server
    // that accepts and never answers (stopped, or a listener that is no X
    // server) would hold the start for good: it runs on a thread of its
    // own, which is left behind where no answer comes in time.
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        xcb_connection_t* connection = nullptr;
        bool finished = false;
        bool abandoned = false;
    };
    struct Job {
        std::shared_ptr<Attempt> attempt;
        std::string name;
    };
    auto attempt = std::make_shared<Attempt>();
    const auto run = [](void* data) -> void* {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        xcb_connection_t* connection = xcb_connect(job->name.c_str(), nullptr);
        std::lock_guard lock(job->attempt->mutex);
        if (job->attempt->abandoned) {
            xcb_disconnect(connection);
            return nullptr;
        }
        job->attempt->connection = connection;
        job->attempt->finished = true;
        job->attempt->done.notify_one();
        return nullptr;
    };
    // A small stack: under a tight address-space limit (ulimit -v) the
    // default 8 MB would be missed later.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // libxcb writes a refusing server's reason (a missing authorisation
    // cookie, say) straight to standard error, ahead of the program's own
    // line about it: while the probe connects, nothing else runs, and
    // standard error goes to a pipe whose content joins that line instead.
    // Non-blocking, so that a write to it can never hold the probe.
    int reasonPipe[2] = {-1, -1};
    int savedStderr = -1;
    if (pipe2(reasonPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (savedStderr < 0 || dup2(reasonPipe[1], STDERR_FILENO) < 0) {
            if (savedStderr >= 0)
                close(savedStderr);
            savedStderr = -1;
            close(reasonPipe[0]);
            close(reasonPipe[1]);
        }
    }
    auto* job = new Job{attempt, display.toStdString()};
    pthread_t thread;
    if (pthread_create(&thread, &attributes, run, job) != 0)
        run(job); // no thread to be had: connect here, unbounded
    pthread_attr_destroy(&attributes);
    {
        std::unique_lock lock(attempt->mutex);
        if (attempt->done.wait_for(lock, answerWithin, [&] { return attempt->finished; }))
            connection_ = attempt->connection;
        else
            attempt->abandoned = true;
    }
    if (savedStderr >= 0) {
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
        close(reasonPipe[1]);
        char buffer[512];
        const ssize_t got = read(reasonPipe[0], buffer, sizeof buffer);
        close(reasonPipe[0]);
        if (got > 0 && connection_ && xcb_connection_has_error(connection_)) {
            // One line: the reason's line breaks and trailing blanks go, and
            // whatever is not printable ASCII (a "server" that sends garbage)
            // is shown as '?', at most 200 of it.
            for (const char c : std::string_view(buffer, std::min<size_t>(static_cast<size_t>(got), 200))) {
                const auto byte = static_cast<unsigned char>(c);
                refusal_ += c == '\n' || c == '\r' || c == '\t' ? ' ' : byte < 0x20 || byte >= 0x7f ? '?' : c;
            }
            refusal_.erase(refusal_.find_last_not_of(' ') + 1);
        }
    }
}

DisplayProbe::~DisplayProbe()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool DisplayProbe::Answered() const
{
    return connection_ != nullptr;
}

bool DisplayProbe::Reachable() const
{
    return connection_ && xcb_connection_has_error(connection_) == 0;
}

namespace {

int ResourceDpiOf(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return 0;
    // The resources are a few kilobytes; 64 KB is far beyond any desktop's.
    const auto cookie = xcb_get_property(connection, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const std::string_view text(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    const int dpi = XftDpiOf(text);
    std::free(reply);
    return dpi;
}

} // namespace

int DisplayProbe::ResourceDpi() const
{
    return Reachable() ? ResourceDpiOf(connection_) : 0;
}

int CurrentResourceDpi()
{
    xcb_connection_t* connection = QtConnection();
    return connection && !xcb_connection_has_error(connection) ? ResourceDpiOf(connection) : 0;
}

const Monitor* ChooseMonitor(const std::vector<Monitor>& monitors, int primaryIndex, int pointerX, int pointerY)
{
    if (monitors.empty())
        return nullptr;
    if (primaryIndex >= 0 && primaryIndex < static_cast<int>(monitors.size()))
        return &monitors[static_cast<std::size_t>(primaryIndex)];
    for (const Monitor& m : monitors)
        if (pointerX >= m.x && pointerX < m.x + m.width && pointerY >= m.y && pointerY < m.y + m.height)
            return &m;
    return &monitors.front();
}

namespace {

// Every lit monitor (RandR 1.5's monitors, as Qt's xcb platform makes its
// screens of them: a monitor's name is its screen's), the primary's index
// and the pointer; nothing where the server has no RandR or no monitor lit.
struct MonitorList {
    std::vector<Monitor> monitors;
    int primary = -1;
    int pointerX = -1;
    int pointerY = -1;
};

std::optional<MonitorList> ReadMonitors(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!screen || !randr || !randr->present)
        return std::nullopt;
    const auto versionCookie = xcb_randr_query_version(c, 1, 5);
    const auto pointerCookie = xcb_query_pointer(c, screen->root);
    xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(c, versionCookie, nullptr);
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, pointerCookie, nullptr);
    const bool monitorsKnown = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    MonitorList list;
    if (pointer) {
        list.pointerX = pointer->root_x;
        list.pointerY = pointer->root_y;
        std::free(pointer);
    }
    xcb_randr_get_monitors_reply_t* reply
        = monitorsKnown ? xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr) : nullptr;
    if (!reply)
        return list;
    int index = 0;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0; xcb_randr_monitor_info_next(&it), ++index) {
        const xcb_randr_monitor_info_t* m = it.data;
        if (m->width == 0 || m->height == 0)
            continue;
        std::string name;
        if (xcb_get_atom_name_reply_t* atom = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, m->name), nullptr)) {
            name.assign(xcb_get_atom_name_name(atom), static_cast<std::size_t>(xcb_get_atom_name_name_length(atom)));
            std::free(atom);
        }
        if (m->primary)
            list.primary = static_cast<int>(list.monitors.size());
        list.monitors.push_back({name, m->x, m->y, m->width, m->height, index});
    }
    std::free(reply);
    return list;
}

} // namespace

std::optional<Monitor> DisplayProbe::ProgramMonitor() const
{
    if (!Reachable())
        return std::nullopt;
    const std::optional<MonitorList> list = ReadMonitors(connection_);
    const Monitor* chosen = list ? ChooseMonitor(list->monitors, list->primary, list->pointerX, list->pointerY) : nullptr;
    if (!chosen)
        return std::nullopt;
    Monitor monitor = *chosen;
    monitor.firstScreen = list->primary >= 0 || chosen == &list->monitors.front();
    return monitor;
}

ProgramOutputs OutputsShowing(const std::vector<Monitor>& monitors, const Monitor& chosen)
{
    const auto overlaps = [&](const Monitor& m) {
        return m.x < chosen.x + chosen.width && chosen.x < m.x + m.width && m.y < chosen.y + chosen.height
               && chosen.y < m.y + m.height;
    };
    ProgramOutputs outputs{chosen, chosen, {}, {}};
    int right = chosen.x + chosen.width, bottom = chosen.y + chosen.height;
    // The monitors that set each edge of the union, for the window manager.
    outputs.edges = {chosen.index, chosen.index, chosen.index, chosen.index};
    for (const Monitor& m : monitors) {
        if (!overlaps(m))
            continue;
        outputs.shown.push_back(m.index);
        if (m.y < outputs.cover.y) { outputs.cover.y = m.y; outputs.edges[0] = m.index; }
        if (m.y + m.height > bottom) { bottom = m.y + m.height; outputs.edges[1] = m.index; }
        if (m.x < outputs.cover.x) { outputs.cover.x = m.x; outputs.edges[2] = m.index; }
        if (m.x + m.width > right) { right = m.x + m.width; outputs.edges[3] = m.index; }
    }
    outputs.cover.width = right - outputs.cover.x;
    outputs.cover.height = bottom - outputs.cover.y;
    return outputs;
}

std::optional<ProgramOutputs> CurrentProgramOutputs()
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    const std::optional<MonitorList> list = ReadMonitors(connection);
    const Monitor* chosen = list ? ChooseMonitor(list->monitors, list->primary, list->pointerX, list->pointerY) : nullptr;
    return chosen ? std::optional<ProgramOutputs>(OutputsShowing(list->monitors, *chosen)) : std::nullopt;
}

int XftDpiOf(std::string_view resources)
{
    int dpi = 0;
    while (!resources.empty()) {
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(std::min(end + 1, resources.size()));
        constexpr std::string_view name = "Xft.dpi:";
        if (!line.starts_with(name))
            continue;
        line.remove_prefix(name.size());
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!line.empty() && blank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && blank(line.back()))
            line.remove_suffix(1);
        // A later line overrides an earlier one, as in any resource database;
        // a value that is not a whole number is ignored, as Qt ignores it.
        int value = 0;
        const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error == std::errc() && next == line.data() + line.size() && value > 0)
            dpi = value;
    }
    return dpi;
}

namespace {

// Tells of the X events after which the monitors or the density may have
// changed: RandR's, and a new resource database on the root window (a
// desktop's new Xft.dpi, which Qt's xcb platform does not follow).
class ScreenEvents : public QAbstractNativeEventFilter {
public:
    ScreenEvents(xcb_connection_t* connection, std::function<void()> changed)
        : changed_(std::move(changed))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root_ = screen ? screen->root : 0;
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
        randrEvent_ = randr && randr->present ? randr->first_event : -1;
        if (!root_)
            return;
        // The root's property changes, added to whatever Qt asked of it.
        xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root_), nullptr);
        if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
            const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection);
        }
        std::free(attributes);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == root_ && property->atom == XCB_ATOM_RESOURCE_MANAGER)
                changed_();
        } else if (randrEvent_ >= 0
                   && (kind == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || kind == randrEvent_ + XCB_RANDR_NOTIFY)) {
            changed_();
        }
        return false;
    }

private:
    std::function<void()> changed_;
    xcb_window_t root_ = 0;
    int randrEvent_ = -1;
};

} // namespace

void OnScreenEvents(std::function<void()> changed)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || !QCoreApplication::instance())
        return;
    static ScreenEvents* events = nullptr;
    if (events)
        return;
    events = new ScreenEvents(connection, std::move(changed));
    QCoreApplication::instance()->installNativeEventFilter(events);
}

void FullScreenOn(QWidget* widget, const ProgramOutputs& outputs)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || !widget->windowHandle())
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    const auto intern = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    };
    const xcb_atom_t atom = intern("_NET_WM_FULLSCREEN_MONITORS");
    if (!atom)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(widget->winId());
    message.type = atom;
    for (int i = 0; i < 4; ++i)
        message.data.data32[i] = static_cast<std::uint32_t>(outputs.edges[static_cast<std::size_t>(i)]);
    message.data.data32[4] = 1; // from an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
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

std::vector<Area> Uncovered(const Area& cover, const Area& window)
{
    const int left = std::clamp(window.x, cover.x, cover.x + cover.width);
    const int right = std::clamp(window.x + window.width, left, cover.x + cover.width);
    const int top = std::clamp(window.y, cover.y, cover.y + cover.height);
    const int bottom = std::clamp(window.y + window.height, top, cover.y + cover.height);
    if (right == left || bottom == top)
        return {cover}; // nothing of it reached
    std::vector<Area> bands;
    const auto add = [&](int x, int y, int width, int height) {
        if (width > 0 && height > 0)
            bands.push_back({x, y, width, height});
    };
    add(cover.x, cover.y, cover.width, top - cover.y);
    add(cover.x, bottom, cover.width, cover.y + cover.height - bottom);
    add(cover.x, top, left - cover.x, bottom - top);
    add(right, top, cover.x + cover.width - right, bottom - top);
    return bands;
}

void FillBeyond(QWidget* widget, const Area& cover, const QColor& colour)
{
    static std::vector<xcb_window_t> fillers;
    xcb_connection_t* c = QtConnection();
    if (!c || xcb_connection_has_error(c))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    std::vector<Area> bands;
    if (cover.width > 0 && cover.height > 0 && widget->windowHandle()) {
        const auto window = static_cast<xcb_window_t>(widget->winId());
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        xcb_translate_coordinates_reply_t* place
            = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
        if (geometry && place)
            bands = Uncovered(cover, {place->dst_x, place->dst_y, geometry->width, geometry->height});
        std::free(geometry);
        std::free(place);
    }
    while (fillers.size() > bands.size()) {
        xcb_destroy_window(c, fillers.back());
        fillers.pop_back();
    }
    const std::uint32_t pixel = (static_cast<std::uint32_t>(colour.red()) << 16)
                                | (static_cast<std::uint32_t>(colour.green()) << 8)
                                | static_cast<std::uint32_t>(colour.blue());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Area& band = bands[i];
        if (i == fillers.size()) {
            const xcb_window_t filler = xcb_generate_id(c);
            // In the order of their bits: the background, no window
            // manager, and clicks that go no further (to the root, whose
            // clicks a window manager takes for its menus).
            const std::uint32_t values[] = {pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, filler, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_DONT_PROPAGATE, values);
            fillers.push_back(filler);
        }
        const std::uint32_t place[] = {static_cast<std::uint32_t>(band.x), static_cast<std::uint32_t>(band.y),
                                       static_cast<std::uint32_t>(band.width), static_cast<std::uint32_t>(band.height),
                                       XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, fillers[i],
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             place);
        xcb_map_window(c, fillers[i]);
    }
    xcb_flush(c);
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
