#pragma once
// A connection to the Wayland compositor for the idle sources of the Wayland protocols:
// the globals it offers, the first seat, and dispatching that never blocks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_interface;

namespace platform {

class WaylandClient {
public:
    // The compositor WAYLAND_DISPLAY (or WAYLAND_SOCKET) names, its globals read; null,
    // with the reason in `why`, when there is none.
    static std::unique_ptr<WaylandClient> Connect(std::string& why);
    ~WaylandClient();
    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;

    // The global of that interface bound at the version given (at most what the compositor
    // offers); null when it offers none.
    void* Bind(const wl_interface* interface, uint32_t version);
    wl_seat* Seat() const { return m_seat; }

    int Fd() const;
    // Sends what is queued, reads what has come and delivers it, without blocking. Throws
    // IdleSourceLost when the connection broke.
    void Dispatch();
    // Waits until the compositor has handled every request sent. Throws IdleSourceLost.
    void Roundtrip();

private:
    struct Global {
        uint32_t name;
        uint32_t version;
    };
    WaylandClient() = default;
    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    std::map<std::string, Global> m_globals;  // the first of each interface
};

}  // namespace platform
