#include "platform/qt/X11.h"

#include <QByteArray>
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

int DisplayProbe::ResourceDpi() const
{
    if (!Reachable())
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen)
        return 0;
    // The resources are a few kilobytes; 64 KB is far beyond any desktop's.
    const auto cookie = xcb_get_property(connection_, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply)
        return 0;
    const std::string_view text(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    const int dpi = XftDpiOf(text);
    std::free(reply);
    return dpi;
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

std::optional<Monitor> DisplayProbe::ProgramMonitor() const
{
    if (!Reachable())
        return std::nullopt;
    xcb_connection_t* c = connection_;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!screen || !randr || !randr->present)
        return std::nullopt;
    // RandR 1.5's monitors, as Qt's xcb platform makes its screens of them
    // (a monitor's name is its screen's).
    const auto versionCookie = xcb_randr_query_version(c, 1, 5);
    const auto pointerCookie = xcb_query_pointer(c, screen->root);
    xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(c, versionCookie, nullptr);
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, pointerCookie, nullptr);
    const bool monitorsKnown = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    xcb_randr_get_monitors_reply_t* reply
        = monitorsKnown ? xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr) : nullptr;
    std::vector<Monitor> monitors;
    int primaryIndex = -1;
    if (reply) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            if (m->width == 0 || m->height == 0)
                continue;
            std::string name;
            if (xcb_get_atom_name_reply_t* atom
                = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, m->name), nullptr)) {
                name.assign(xcb_get_atom_name_name(atom), static_cast<std::size_t>(xcb_get_atom_name_name_length(atom)));
                std::free(atom);
            }
            if (m->primary)
                primaryIndex = static_cast<int>(monitors.size());
            monitors.push_back({name, m->x, m->y, m->width, m->height});
        }
    }
    const Monitor* chosen = ChooseMonitor(monitors, primaryIndex, pointer ? pointer->root_x : -1,
                                          pointer ? pointer->root_y : -1);
    std::optional<Monitor> result = chosen ? std::optional<Monitor>(*chosen) : std::nullopt;
    std::free(reply);
    std::free(pointer);
    return result;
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
