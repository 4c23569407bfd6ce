/*
 * Connects to the Wayland compositor, records the globals it announces, binds the seat, and
 * exchanges events without blocking. Connect installs the static registry callbacks, which fill
 * and trim the map from interface name to global while a roundtrip runs. Bind reads that map
 * afterwards. Dispatch and Roundtrip then drive the same display, and any failure on the
 * connection is thrown as IdleSourceLost.
 */
#include "platform/idle/wayland_client.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/idle_source.h"

namespace platform {

std::unique_ptr<WaylandClient> WaylandClient::Connect(std::string& why)
{
    // Without these the library would try "wayland-0", which an X11 session may have left.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // A socket handed over in WAYLAND_SOCKET counts even when no display name is set.
    if ((!name || !*name) && !std::getenv("WAYLAND_SOCKET")) {
        why = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    // Made before connecting so that every failing return below releases whatever was already set
    // up, through the destructor.
    std::unique_ptr<WaylandClient> client(new WaylandClient);
    client->m_display = wl_display_connect(nullptr);
    if (!client->m_display) {
        why = std::string("cannot connect to Wayland display \"") + (name ? name : "") + "\": " + std::strerror(errno);
        return nullptr;
    }
    // Static because the registry keeps the address for the rest of its life.
    static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
    client->m_registry = wl_display_get_registry(client->m_display);
    wl_registry_add_listener(client->m_registry, &listener, client.get());
    // The roundtrip makes the compositor announce all of its globals through OnGlobal before Bind
    // looks for the seat.
    if (wl_display_roundtrip(client->m_display) < 0) {
        why = "the Wayland compositor did not answer";
        return nullptr;
    }
    client->m_seat = static_cast<wl_seat*>(client->Bind(&wl_seat_interface, 1));
    if (!client->m_seat) {
        why = "the Wayland compositor offers no seat";
        return nullptr;
    }
    return client;
}

WaylandClient::~WaylandClient()
{
    if (m_seat)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_seat));
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

// emplace leaves an existing entry alone, so a second global of the same interface never replaces
// the first.
void WaylandClient::OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
{
    static_cast<WaylandClient*>(data)->m_globals.emplace(interface, Global{name, version});
}

// Globals are looked up by their numeric name with a linear scan. An object that was already bound
// from the global stays as it is.
void WaylandClient::OnGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto& globals = static_cast<WaylandClient*>(data)->m_globals;
    for (auto it = globals.begin(); it != globals.end(); ++it) {
        if (it->second.name == name) {
            globals.erase(it);
            return;
        }
    }
}

void* WaylandClient::Bind(const wl_interface* interface, uint32_t version)
{
    const auto it = m_globals.find(interface->name);
    if (it == m_globals.end())
        return nullptr;
    // For example, asking for version 3 of a global that is offered at version 2 binds version 2.
    return wl_registry_bind(m_registry, it->second.name, interface, std::min(version, it->second.version));
}

int WaylandClient::Fd() const
{
    return wl_display_get_fd(m_display);
}

void WaylandClient::Dispatch()
{
    // prepare_read fails while events are still queued, so those events are delivered first and
    // the read is then prepared again.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            throw IdleSourceLost("the Wayland connection broke");
    }
    wl_display_flush(m_display);
    pollfd ready{wl_display_get_fd(m_display), POLLIN, 0};
    // A zero timeout keeps this from blocking. When nothing is readable, the prepared read must be
    // cancelled to release it.
    if (poll(&ready, 1, 0) > 0) {
        if (wl_display_read_events(m_display) < 0)
            throw IdleSourceLost("the Wayland compositor closed the connection");
    } else {
        wl_display_cancel_read(m_display);
    }
    // Delivers what the read just queued.
    if (wl_display_dispatch_pending(m_display) < 0)
        throw IdleSourceLost("the Wayland connection broke");
}

void WaylandClient::Roundtrip()
{
    if (wl_display_roundtrip(m_display) < 0)
        throw IdleSourceLost("the Wayland compositor closed the connection");
}

}  // namespace platform
