// Pings a window as a window manager does (_NET_WM_PING) and tells how long
// its program took to answer: the program answers on its GUI thread, so a
// slow answer is a window frozen to its user.
//
//   wm_ping WINDOW DURATION_MS [EVERY_MS]
//
// Pings WINDOW (a number, as xdotool prints it) every EVERY_MS (default 50)
// for DURATION_MS, one ping at a time, and prints the longest answer time in
// milliseconds ("longest 12"); a ping not answered within 5 s counts as
// 5000 and ends the run. Needs no window manager: the answer goes to the
// root window, where any client may listen for it.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>

namespace {

xcb_atom_t Intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : 0;
    std::free(r);
    return atom;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: wm_ping WINDOW DURATION_MS [EVERY_MS]\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const auto duration = std::chrono::milliseconds(std::strtol(argv[2], nullptr, 10));
    const auto every = std::chrono::milliseconds(argc == 4 ? std::strtol(argv[3], nullptr, 10) : 50);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "wm_ping: cannot connect to the X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = Intern(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = Intern(c, "_NET_WM_PING");

    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + duration;
    long longest = 0;
    uint32_t serial = 1;
    do {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = serial; // stands for the time stamp; echoed back
        event.data.data32[2] = window;
        const auto sent = Clock::now();
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        bool answered = false;
        while (!answered) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
            if (waited >= 5000)
                break;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, static_cast<int>(5000 - waited));
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    answered |= m->type == protocols && m->data.data32[0] == ping && m->data.data32[1] == serial;
                }
                std::free(e);
            }
            if (xcb_connection_has_error(c)) {
                std::fprintf(stderr, "wm_ping: the X connection broke\n");
                return 1;
            }
        }
        const long took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        longest = std::max(longest, answered ? took : 5000L);
        if (!answered)
            break;
        ++serial;
        std::this_thread::sleep_for(every);
    } while (Clock::now() < end);
    std::printf("longest %ld\n", longest);
    return 0;
}
