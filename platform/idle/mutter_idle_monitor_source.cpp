// Idle time from GNOME's compositor, through its idle monitor on the session bus: a watch
// that fires once the user has been idle the interval, and a one-shot watch that fires at
// the next input. The monitor knows nothing of inhibitors; those are asked of GNOME's
// session manager (IsInhibited with the idle flag) when the idle watch fires, and while one
// holds the user counts as busy, as on the other desktops.
#include <dbus/dbus.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/idle/idle_sources.h"
#include "platform/idle/idle_tracker.h"

namespace platform {
namespace {

using Ms = std::chrono::milliseconds;

constexpr const char* kMonitorName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kMonitorInterface = "org.gnome.Mutter.IdleMonitor";
constexpr uint32_t kInhibitIdle = 8;  // GNOME's session manager: "inhibit the session being marked as idle"
constexpr int kCallTimeoutMs = 5000;

// Monotonic milliseconds, the same clock as the timerfd: 3 s and 250000000 ns give 3250 ms.
Ms Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Ms(static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

// The session bus's address, without libdbus's fallback of launching a bus of its own.
std::string SessionBusAddress()
{
    // The environment variable wins; else a socket named bus in XDG_RUNTIME_DIR, such as
    // /run/user/1000/bus, becomes "unix:path=/run/user/1000/bus"; an empty result makes the opener
    // report no session bus.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st {};
        if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return "unix:path=" + socket;
    }
    return {};
}

// Holds one reference to a D-Bus message, possibly null, and drops it at scope exit; copying is
// forbidden so the reference is never dropped twice.
struct Message {
    DBusMessage* m;
    explicit Message(DBusMessage* message) : m(message) {}
    ~Message()
    {
        if (m)
            dbus_message_unref(m);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

// Arm adds an idle watch. When that watch fires, the source adds a one-shot active watch and asks
// the tracker; while an inhibitor holds, the timerfd brings it back to ask again. Input reported
// by the active watch resets everything for the next idle watch firing.
class MutterIdleMonitorSource final : public IdleSource {
public:
    MutterIdleMonitorSource(DBusConnection* bus, int poller, int timer) : m_bus(bus), m_poller(poller), m_timer(timer) {}
    ~MutterIdleMonitorSource() override
    {
        // A private connection is closed before its last reference is dropped.
        close(m_timer);
        close(m_poller);
        dbus_connection_close(m_bus);
        dbus_connection_unref(m_bus);
    }

    std::string Name() const override { return "org.gnome.Mutter.IdleMonitor (GNOME, D-Bus)"; }

    void Arm(Ms timeout) override
    {
        m_timeout = timeout;
        // A fresh tracker on each Arm, so no idle state or inhibitor time carries over.
        m_tracker.emplace(timeout);
        const dbus_uint64_t interval = static_cast<dbus_uint64_t>(timeout.count());
        // The returned id is what WatchFired signals carry, so it is kept to tell this watch
        // apart.
        m_idleWatch = AddWatch("AddIdleWatch", DBUS_TYPE_UINT64, &interval);
    }

    int Fd() const override { return m_poller; }

    void Dispatch(IdleEvents& events) override
    {
        uint64_t expirations = 0;
        // The timer is nonblocking: the read succeeds only after an expiry, and it counts only
        // while the idle watch has fired and Idle is not yet reported.
        if (read(m_timer, &expirations, sizeof expirations) == sizeof expirations && m_firedAt)
            Check(events);
        // A zero timeout moves whatever is pending without blocking; false means the connection is
        // gone.
        if (!dbus_connection_read_write(m_bus, 0))
            throw IdleSourceLost("the session bus closed the connection");
        // Drains every queued message; each is released as its Message leaves scope.
        while (DBusMessage* raw = dbus_connection_pop_message(m_bus)) {
            Message message(raw);
            Handle(message.m, events);
        }
    }

private:
    void Handle(DBusMessage* message, IdleEvents& events)
    {
        if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected"))
            throw IdleSourceLost("the session bus closed the connection");
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        // Any change of owner for the monitor's name ends the source, whatever the new owner is.
        if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") &&
            dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                                  DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
            std::string(name) == kMonitorName)
            throw IdleSourceLost("GNOME's idle monitor left the session bus");
        dbus_uint32_t id = 0;
        if (!dbus_message_is_signal(message, kMonitorInterface, "WatchFired") ||
            !dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
            return;
        // A firing is ignored while a check is already pending or Idle has already been reported.
        if (id == m_idleWatch && m_idleWatch != 0 && !m_firedAt && !m_tracker->Idle()) {
            m_firedAt = Now();
            // The active watch is added only now, so it reports the first input after the idle
            // interval.
            m_activeWatch = AddWatch("AddUserActiveWatch", DBUS_TYPE_INVALID, nullptr);
            Check(events);
        } else if (id == m_activeWatch && m_activeWatch != 0) {
            // A one-shot watch: the monitor has removed it.
            m_activeWatch = 0;
            // Cancels any pending re-check; Active is reported only if Idle was reported before.
            m_firedAt.reset();
            Schedule(Ms(0));
            const bool wasIdle = m_tracker->Idle();
            m_tracker->NoteActive();
            if (wasIdle)
                events.Active();
        }
    }

    // After the idle watch fired: idle unless an inhibitor holds or held too recently.
    void Check(IdleEvents& events)
    {
        const Ms now = Now();
        // The idle time is the interval plus the time since the watch fired: with a 60 s timeout
        // and a firing 2 s ago, that is 62000 ms. While an inhibitor holds, the tracker answers
        // Nothing with next = clamp(60000 - 0, 10, 5000) = 5000 ms.
        const IdleTracker::Step step = m_tracker->Sample(now, m_timeout + (now - *m_firedAt), Inhibited());
        if (step.event == IdleTracker::Event::Idle) {
            // After Idle, no further checks run until input clears the state and the idle watch
            // fires again.
            m_firedAt.reset();
            Schedule(Ms(0));
            events.Idle();
        } else {
            Schedule(step.next);
        }
    }

    bool Inhibited()
    {
        Message call(dbus_message_new_method_call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                                  "org.gnome.SessionManager", "IsInhibited"));
        dbus_uint32_t flags = kInhibitIdle;
        // If the call cannot be built, nothing counts as inhibiting.
        if (!call.m || !dbus_message_append_args(call.m, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID))
            return false;
        // Blocks for up to kCallTimeoutMs; a null reply or an error also means not inhibited.
        Message reply(dbus_connection_send_with_reply_and_block(m_bus, call.m, kCallTimeoutMs, nullptr));
        dbus_bool_t inhibited = FALSE;
        // No session manager: nothing can inhibit.
        return reply.m && dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_BOOLEAN, &inhibited, DBUS_TYPE_INVALID) &&
               inhibited;
    }

    // Any failure ends the source by throwing. A null argument sends the call without arguments,
    // as AddUserActiveWatch needs.
    dbus_uint32_t AddWatch(const char* method, int argumentType, const void* argument)
    {
        Message call(dbus_message_new_method_call(kMonitorName, kMonitorPath, kMonitorInterface, method));
        if (!call.m || (argument && !dbus_message_append_args(call.m, argumentType, argument, DBUS_TYPE_INVALID)))
            throw IdleSourceLost("out of memory");
        DBusError error;
        dbus_error_init(&error);
        Message reply(dbus_connection_send_with_reply_and_block(m_bus, call.m, kCallTimeoutMs, &error));
        dbus_uint32_t id = 0;
        if (!reply.m || !dbus_message_get_args(reply.m, &error, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
            const std::string why = std::string("GNOME's idle monitor refused ") + method + ": " +
                                    (dbus_error_is_set(&error) ? error.message : "no answer");
            // The error is freed only after its message has been copied into why.
            dbus_error_free(&error);
            throw IdleSourceLost(why);
        }
        return id;
    }

    // A one-shot timer, since it_interval stays zero: 1250 ms becomes 1 s and 250000000 ns, and
    // zero or less stops it.
    void Schedule(Ms after)
    {
        itimerspec at{};  // zero: stopped
        if (after.count() > 0) {
            at.it_value.tv_sec = after.count() / 1000;
            at.it_value.tv_nsec = (after.count() % 1000) * 1000000;
        }
        timerfd_settime(m_timer, 0, &at, nullptr);
    }

    DBusConnection* m_bus;
    int m_poller;  // epoll over the bus and the timer
    int m_timer;
    Ms m_timeout{0};
    std::optional<IdleTracker> m_tracker;
    // 0 means no watch; both ids are checked against 0 before they are matched.
    dbus_uint32_t m_idleWatch = 0;
    dbus_uint32_t m_activeWatch = 0;
    std::optional<Ms> m_firedAt;  // the idle watch fired, no Idle reported yet
};

}  // namespace

// Every failure returns null with why set, after releasing whatever was already made.
std::unique_ptr<IdleSource> OpenMutterIdleMonitor(std::string& why)
{
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        why = "no session bus";
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    // A connection that cannot register with the bus is closed and released at once.
    if (bus && !dbus_bus_register(bus, &error)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    if (!bus) {
        why = std::string("cannot connect to the session bus: ") + (dbus_error_is_set(&error) ? error.message : "");
        dbus_error_free(&error);
        return nullptr;
    }
    // A lost bus then reaches Handle as a Disconnected signal instead of ending the process.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // An error here counts as the monitor being absent.
    const bool present = dbus_bus_name_has_owner(bus, kMonitorName, &error);
    dbus_error_free(&error);
    int fd = -1;
    // The poller and the timer are made only when the monitor is present.
    const int poller = present ? epoll_create1(EPOLL_CLOEXEC) : -1;
    const int timer = present ? timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC) : -1;
    if (!present || poller < 0 || timer < 0 || !dbus_connection_get_unix_fd(bus, &fd)) {
        why = present ? "no descriptor to wait on" : "GNOME's idle monitor is not on the session bus";
        if (poller >= 0)
            close(poller);
        if (timer >= 0)
            close(timer);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return nullptr;
    }
    // One descriptor, Fd(), wakes the caller for either bus traffic or the timer.
    for (const int watched : {fd, timer}) {
        epoll_event ready{};
        ready.events = EPOLLIN;
        ready.data.fd = watched;
        epoll_ctl(poller, EPOLL_CTL_ADD, watched, &ready);
    }
    // Without these match rules the bus would not route the monitor's WatchFired signals, or the
    // owner changes of its name (selected by arg0), to this connection.
    const std::string fired = std::string("type='signal',sender='") + kMonitorName + "',path='" + kMonitorPath +
                              "',interface='" + kMonitorInterface + "',member='WatchFired'";
    const std::string owner = std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                              kMonitorName + "'";
    dbus_bus_add_match(bus, fired.c_str(), nullptr);
    dbus_bus_add_match(bus, owner.c_str(), nullptr);
    // The source takes over the connection and both descriptors and releases them in its
    // destructor.
    return std::make_unique<MutterIdleMonitorSource>(bus, poller, timer);
}

}  // namespace platform
