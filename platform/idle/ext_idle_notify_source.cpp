// Idle time from the compositor through ext-idle-notify-v1 (sway 1.8 and later, Hyprland,
// KDE Plasma 6, niri, labwc, COSMIC). The compositor honours idle inhibitors itself: a
// notification never goes idle while one holds.
#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "platform/idle/idle_sources.h"
#include "platform/idle/wayland_idle_source.h"

namespace platform {
namespace {

// Asks the compositor for one idle notification on the seat; its idled and resumed events go to
// the base class's OnIdle and OnResumed handlers through the listener.
class ExtIdleNotifySource final : public WaylandIdleSource {
public:
    ExtIdleNotifySource(std::unique_ptr<WaylandClient> client, ext_idle_notifier_v1* notifier)
        : WaylandIdleSource(std::move(client)), m_notifier(notifier)
    {
    }
    ~ExtIdleNotifySource() override
    {
        // The notification exists only after Arm, so a source that was never armed destroys just
        // the notifier.
        if (m_notification)
            ext_idle_notification_v1_destroy(m_notification);
        ext_idle_notifier_v1_destroy(m_notifier);
    }

    std::string Name() const override { return "ext-idle-notify-v1 (Wayland)"; }

    void Arm(std::chrono::milliseconds timeout) override
    {
        // Static, so the listener outlives every notification that points at it.
        static const ext_idle_notification_v1_listener listener = {OnIdle, OnResumed};
        // The timeout goes over the wire as 32-bit milliseconds.
        m_notification = ext_idle_notifier_v1_get_idle_notification(m_notifier, static_cast<uint32_t>(timeout.count()),
                                                                     m_client->Seat());
        // The user data is the base-class pointer, which is what the base's handlers are given
        // back.
        ext_idle_notification_v1_add_listener(m_notification, &listener, static_cast<WaylandIdleSource*>(this));
        // The round trip makes the compositor receive the request before Arm returns.
        m_client->Roundtrip();
    }

private:
    ext_idle_notifier_v1* m_notifier;
    ext_idle_notification_v1* m_notification = nullptr;
};

}  // namespace

std::unique_ptr<IdleSource> OpenExtIdleNotify(std::string& why)
{
    std::unique_ptr<WaylandClient> client = WaylandClient::Connect(why);
    if (!client)
        return nullptr;
    // Null when the compositor does not advertise the global at version 1; the client is then
    // dropped on return.
    auto* notifier = static_cast<ext_idle_notifier_v1*>(client->Bind(&ext_idle_notifier_v1_interface, 1));
    if (!notifier) {
        why = "the compositor does not offer it";
        return nullptr;
    }
    return std::make_unique<ExtIdleNotifySource>(std::move(client), notifier);
}

}  // namespace platform
