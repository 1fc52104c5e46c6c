// A window manager that loses what it is asked for in its first moments, as
// one that is still starting can: it takes the screen's redirection, drops
// every map request for LOSE_MS milliseconds (configure requests are
// granted), then leaves the screen without a window manager. A window whose
// map request it dropped stays unmapped unless its program asks again.
//
//   lossy_wm LOSE_MS     (DISPLAY names the server; prints "ready" once it
//                         redirects the screen, "lost N" when it leaves)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lossy_wm LOSE_MS\n");
        return 2;
    }
    const long loseMs = std::strtol(argv[1], nullptr, 10);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "lossy_wm: cannot connect to the X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* e = xcb_request_check(c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "lossy_wm: another window manager runs (error %d)\n", e->error_code);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    int lost = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(loseMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST:
                ++lost;
                break;
            case XCB_CONFIGURE_REQUEST: {
                const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(event);
                uint32_t values[7];
                int n = 0;
                const uint16_t m = r->value_mask;
                if (m & XCB_CONFIG_WINDOW_X) values[n++] = static_cast<uint32_t>(r->x);
                if (m & XCB_CONFIG_WINDOW_Y) values[n++] = static_cast<uint32_t>(r->y);
                if (m & XCB_CONFIG_WINDOW_WIDTH) values[n++] = r->width;
                if (m & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = r->height;
                if (m & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = r->border_width;
                if (m & XCB_CONFIG_WINDOW_SIBLING) values[n++] = r->sibling;
                if (m & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = r->stack_mode;
                xcb_configure_window(c, r->window, m, values);
                xcb_flush(c);
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
    std::printf("lost %d\n", lost);
    std::fflush(stdout);
    xcb_disconnect(c);
    return 0;
}
