#pragma once
// What the Wayland idle protocols share: a notification object whose two events say "idle"
// and "resumed", on a connection of its own. A protocol's file makes the object in Arm()
// and hands its two events to OnIdle and OnResumed.
#include <memory>

#include "platform/idle/wayland_client.h"
#include "platform/idle_source.h"

namespace platform {

class WaylandIdleSource : public IdleSource {
public:
    int Fd() const override { return m_client->Fd(); }

    void Dispatch(IdleEvents& events) override
    {
        m_events = &events;
        m_client->Dispatch();
        m_events = nullptr;
    }

protected:
    explicit WaylandIdleSource(std::unique_ptr<WaylandClient> client) : m_client(std::move(client)) {}

    // Listener entries for the notification's events; `data` is the source as a
    // WaylandIdleSource*.
    template <class Notification>
    static void OnIdle(void* data, Notification*)
    {
        if (auto* self = static_cast<WaylandIdleSource*>(data); self->m_events)
            self->m_events->Idle();
    }
    template <class Notification>
    static void OnResumed(void* data, Notification*)
    {
        if (auto* self = static_cast<WaylandIdleSource*>(data); self->m_events)
            self->m_events->Active();
    }

    std::unique_ptr<WaylandClient> m_client;

private:
    IdleEvents* m_events = nullptr;  // during Dispatch
};

}  // namespace platform
