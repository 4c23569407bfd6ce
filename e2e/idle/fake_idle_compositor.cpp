// A Wayland compositor that does nothing but idle notifications, for the end-to-end run of
// imagesaver-idle's Wayland sources where no compositor with the protocol is at hand: it
// offers a seat and ext_idle_notifier_v1 and/or org_kde_kwin_idle, writes each request on
// standard output, and sends the idle and resumed events when told on standard input (one
// word a line: "idle", "active").
//
//   fake-idle-compositor [--ext] [--kde]      prints the socket's name, then the requests
#include <unistd.h>
#include <wayland-server.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ext-idle-notify-v1-server-protocol.h"
#include "idle-server-protocol.h"

namespace {

// One live idle notification a client asked for; kde picks which protocol's idle and resumed
// events it gets.
struct Notification {
    wl_resource* resource;
    bool kde;
};

// Entries are added when a notification is created and removed by Forget when its resource is
// destroyed, so OnInput sends only to live resources.
std::vector<Notification> g_notifications;
wl_display* g_display = nullptr;

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Destroy callback of each notification resource; removes the first entry holding that resource.
void Forget(wl_resource* resource)
{
    for (auto it = g_notifications.begin(); it != g_notifications.end(); ++it) {
        if (it->resource == resource) {
            g_notifications.erase(it);
            return;
        }
    }
}

void DestroyRequest(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

// The seat: no devices, nothing to hand out.
void GetNothing(wl_client*, wl_resource*, uint32_t) {}
// The seat requests are get_pointer, get_keyboard, get_touch and release; the first three are
// ignored.
const struct wl_seat_interface kSeat = {GetNothing, GetNothing, GetNothing, DestroyRequest};

void BindSeat(wl_client* client, void*, uint32_t version, uint32_t id)
{
    wl_resource* seat = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(seat, &kSeat, nullptr, nullptr);
    // Zero capabilities: the seat has no pointer, keyboard or touch.
    wl_seat_send_capabilities(seat, 0);
}

const struct ext_idle_notification_v1_interface kExtNotification = {DestroyRequest};

// The seat argument is ignored, and the timeout is only printed; idle and resumed are sent only
// when standard input says so.
void GetIdleNotification(wl_client* client, wl_resource* notifier, uint32_t id, uint32_t timeout, wl_resource*)
{
    wl_resource* notification = wl_resource_create(client, &ext_idle_notification_v1_interface,
                                                   wl_resource_get_version(notifier), id);
    wl_resource_set_implementation(notification, &kExtNotification, nullptr, Forget);
    g_notifications.push_back({notification, false});
    Say("ext_idle_notification " + std::to_string(timeout));
}
const struct ext_idle_notifier_v1_interface kExtNotifier = {DestroyRequest, GetIdleNotification};

void BindExt(wl_client* client, void*, uint32_t version, uint32_t id)
{
    wl_resource* notifier = wl_resource_create(client, &ext_idle_notifier_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(notifier, &kExtNotifier, nullptr, nullptr);
}

// simulate_user_activity is accepted and does nothing.
void SimulateActivity(wl_client*, wl_resource*) {}
const struct org_kde_kwin_idle_timeout_interface kKdeTimeout = {DestroyRequest, SimulateActivity};

void GetIdleTimeout(wl_client* client, wl_resource* idle, uint32_t id, wl_resource*, uint32_t timeout)
{
    wl_resource* notification =
        wl_resource_create(client, &org_kde_kwin_idle_timeout_interface, wl_resource_get_version(idle), id);
    wl_resource_set_implementation(notification, &kKdeTimeout, nullptr, Forget);
    g_notifications.push_back({notification, true});
    Say("org_kde_kwin_idle_timeout " + std::to_string(timeout));
}
const struct org_kde_kwin_idle_interface kKdeIdle = {GetIdleTimeout};

void BindKde(wl_client* client, void*, uint32_t version, uint32_t id)
{
    wl_resource* idle = wl_resource_create(client, &org_kde_kwin_idle_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(idle, &kKdeIdle, nullptr, nullptr);
}

// One read may hold part of a line or several lines; end of input or a read error stops the
// display loop, which ends the program.
int OnInput(int fd, uint32_t, void*)
{
    // Holds a partial line across calls until its newline arrives.
    static std::string pending;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
        wl_display_terminate(g_display);
        return 0;
    }
    pending.append(buf, static_cast<size_t>(n));
    // Each complete line is handled, then erased with its newline; "idle\nact" sends idle and
    // keeps "act" for the next read.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string word = pending.substr(0, end);
        for (const Notification& n : g_notifications) {
            // Any other word sends nothing but is still reported with the count.
            if (word == "idle")
                n.kde ? org_kde_kwin_idle_timeout_send_idle(n.resource) : ext_idle_notification_v1_send_idled(n.resource);
            else if (word == "active")
                n.kde ? org_kde_kwin_idle_timeout_send_resumed(n.resource)
                      : ext_idle_notification_v1_send_resumed(n.resource);
        }
        Say("sent " + word + " to " + std::to_string(g_notifications.size()));
    }
    // Sends the queued events to the clients now rather than leaving them buffered.
    wl_display_flush_clients(g_display);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Other arguments are ignored; with neither flag only the seat is offered.
    bool ext = false, kde = false;
    for (int i = 1; i < argc; ++i) {
        ext = ext || std::strcmp(argv[i], "--ext") == 0;
        kde = kde || std::strcmp(argv[i], "--kde") == 0;
    }
    g_display = wl_display_create();
    // Picks a free wayland-N socket name in the runtime directory.
    const char* socket = wl_display_add_socket_auto(g_display);
    if (!socket) {
        std::perror("fake-idle-compositor: socket");
        return 1;
    }
    wl_global_create(g_display, &wl_seat_interface, 7, nullptr, BindSeat);
    if (ext)
        wl_global_create(g_display, &ext_idle_notifier_v1_interface, 1, nullptr, BindExt);
    if (kde)
        wl_global_create(g_display, &org_kde_kwin_idle_interface, 1, nullptr, BindKde);
    wl_event_loop_add_fd(wl_display_get_event_loop(g_display), STDIN_FILENO, WL_EVENT_READABLE, OnInput, nullptr);
    // The socket name is the first line printed, before any request line, so the reader can
    // connect a client to it.
    Say(socket);
    wl_display_run(g_display);
    // Reached after OnInput has terminated the loop.
    wl_display_destroy_clients(g_display);
    wl_display_destroy(g_display);
    return 0;
}
