// Idle time from the compositor through KDE's older org_kde_kwin_idle protocol (KDE Plasma 5,
// sway 1.7 and other wlroots compositors before ext-idle-notify-v1). The compositors that
// offer it hold the timeout back while an idle inhibitor holds.
#include <wayland-client.h>

#include "idle-client-protocol.h"
#include "platform/idle/idle_sources.h"
#include "platform/idle/wayland_client.h"

namespace platform {
namespace {

class KdeIdleSource final : public IdleSource {
public:
    KdeIdleSource(std::unique_ptr<WaylandClient> client, org_kde_kwin_idle* idle)
        : m_client(std::move(client)), m_idle(idle)
    {
    }
    ~KdeIdleSource() override
    {
        if (m_timeout)
            org_kde_kwin_idle_timeout_release(m_timeout);
        org_kde_kwin_idle_destroy(m_idle);
    }

    std::string Name() const override { return "org_kde_kwin_idle (Wayland)"; }

    void Arm(std::chrono::milliseconds timeout) override
    {
        static const org_kde_kwin_idle_timeout_listener listener = {OnIdle, OnResumed};
        m_timeout = org_kde_kwin_idle_get_idle_timeout(m_idle, m_client->Seat(), static_cast<uint32_t>(timeout.count()));
        org_kde_kwin_idle_timeout_add_listener(m_timeout, &listener, this);
        m_client->Roundtrip();
    }

    int Fd() const override { return m_client->Fd(); }

    void Dispatch(IdleEvents& events) override
    {
        m_events = &events;
        m_client->Dispatch();
        m_events = nullptr;
    }

private:
    static void OnIdle(void* data, org_kde_kwin_idle_timeout*)
    {
        if (auto* self = static_cast<KdeIdleSource*>(data); self->m_events)
            self->m_events->Idle();
    }
    static void OnResumed(void* data, org_kde_kwin_idle_timeout*)
    {
        if (auto* self = static_cast<KdeIdleSource*>(data); self->m_events)
            self->m_events->Active();
    }

    std::unique_ptr<WaylandClient> m_client;
    org_kde_kwin_idle* m_idle;
    org_kde_kwin_idle_timeout* m_timeout = nullptr;
    IdleEvents* m_events = nullptr;
};

}  // namespace

std::unique_ptr<IdleSource> OpenKdeIdle(std::string& why)
{
    std::unique_ptr<WaylandClient> client = WaylandClient::Connect(why);
    if (!client)
        return nullptr;
    auto* idle = static_cast<org_kde_kwin_idle*>(client->Bind(&org_kde_kwin_idle_interface, 1));
    if (!idle) {
        why = "the compositor does not offer it";
        return nullptr;
    }
    return std::make_unique<KdeIdleSource>(std::move(client), idle);
}

}  // namespace platform
