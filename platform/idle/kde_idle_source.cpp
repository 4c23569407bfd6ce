// Idle time from the compositor through KDE's older org_kde_kwin_idle protocol (KDE Plasma 5,
// sway 1.7 and other wlroots compositors before ext-idle-notify-v1). The compositors that
// offer it hold the timeout back while an idle inhibitor holds.
#include <wayland-client.h>

#include "idle-client-protocol.h"
#include "platform/idle/idle_sources.h"
#include "platform/idle/wayland_idle_source.h"

namespace platform {
namespace {

class KdeIdleSource final : public WaylandIdleSource {
public:
    KdeIdleSource(std::unique_ptr<WaylandClient> client, org_kde_kwin_idle* idle)
        : WaylandIdleSource(std::move(client)), m_idle(idle)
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
        org_kde_kwin_idle_timeout_add_listener(m_timeout, &listener, static_cast<WaylandIdleSource*>(this));
        m_client->Roundtrip();
    }

private:
    org_kde_kwin_idle* m_idle;
    org_kde_kwin_idle_timeout* m_timeout = nullptr;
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
