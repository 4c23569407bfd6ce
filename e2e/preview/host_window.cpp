// A stand-in for the display settings' preview monitor: one plain X11 window of a given
// size, position and colour that other programs may embed into. Prints its window id
// (decimal) on stdout once it is mapped, then serves the X connection until it is killed
// or its window is closed.
//
//   preview-host-window WIDTH HEIGHT X Y RRGGBB
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: preview-host-window WIDTH HEIGHT X Y RRGGBB\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const uint32_t colour = static_cast<uint32_t>(std::stoul(argv[5], nullptr, 16));
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
        std::fprintf(stderr, "preview-host-window: bad size %s x %s\n", argv[1], argv[2]);
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "preview-host-window: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const xcb_window_t window = xcb_generate_id(connection);
    // A TrueColor root takes 0xRRGGBB as the pixel; override-redirect keeps a window
    // manager (if any) from moving or framing it.
    const uint32_t values[] = {colour, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::printf("%u\n", window);
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool destroyed = (event->response_type & 0x7F) == XCB_DESTROY_NOTIFY;
        std::free(event);
        if (destroyed)
            break;
    }
    xcb_disconnect(connection);
    return 0;
}
