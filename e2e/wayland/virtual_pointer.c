// A pointer for the end-to-end runs on a Wayland desktop that has none (sway headless with
// WLR_LIBINPUT_NO_DEVICES): a virtual pointer on the compositor's seat, kept there while
// the program runs, driven by lines on standard input:
//
//   move DX DY          a relative motion
//   to X Y W H          an absolute motion to (X, Y) on a W x H layout
//   click left|right    a press and a release
//
// Each line is sent and flushed through a round trip before the next is read; "ok" on
// standard output says so. Ends at the end of its input. Exit 1 when the compositor
// offers no virtual pointers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

enum { kButtonLeft = 0x110, kButtonRight = 0x111, kPressed = 1, kReleased = 0 };

static struct wl_seat* g_seat;
static struct zwlr_virtual_pointer_manager_v1* g_manager;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !g_seat)
        g_seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g_manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

static uint32_t Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, NULL);
    wl_display_roundtrip(display);
    if (!g_seat || !g_manager) {
        fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
    wl_display_roundtrip(display);
    puts("ok");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int dx = 0, dy = 0;
        unsigned x = 0, y = 0, w = 0, h = 0;
        char button[16] = "";
        if (sscanf(line, "move %d %d", &dx, &dy) == 2) {
            zwlr_virtual_pointer_v1_motion(pointer, Now(), wl_fixed_from_int(dx), wl_fixed_from_int(dy));
        } else if (sscanf(line, "to %u %u %u %u", &x, &y, &w, &h) == 4) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, w, h);
        } else if (sscanf(line, "click %15s", button) == 1) {
            const uint32_t code = strcmp(button, "right") == 0 ? kButtonRight : kButtonLeft;
            zwlr_virtual_pointer_v1_button(pointer, Now(), code, kPressed);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, Now(), code, kReleased);
        } else {
            fprintf(stderr, "virtual_pointer: what is \"%.*s\"?\n", (int)strcspn(line, "\n"), line);
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        puts("ok");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
