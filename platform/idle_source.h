#pragma once
// Where the user's idle time comes from: the desktop's own idle notifications (a Wayland
// protocol, GNOME's idle monitor on the session bus) or the X server's idle counter. One
// source a file under platform/idle/; the table in platform/idle/idle_sources.h tries them
// in order. A source reports two things: the user has been idle the armed time (while no
// inhibitor the desktop reports, such as a playing video, holds the desktop awake), and the
// user is back. It stands in for the system that starts a saver after the idle time.
//
// Threading: one thread owns a source and calls everything on it; events are delivered
// from inside Dispatch(), on that thread.
#include <chrono>
#include <stdexcept>
#include <string>

namespace platform {

// What a source reports, from inside Dispatch().
class IdleEvents {
public:
    virtual ~IdleEvents() = default;
    // The user has given no input for the armed time, and no inhibitor holds. Once per
    // idle period: the next Idle comes only after an Active.
    virtual void Idle() = 0;
    // Input again after an Idle.
    virtual void Active() = 0;
};

// The connection to the desktop broke (the compositor or the bus went away): thrown by
// Dispatch(); the source is of no more use.
class IdleSourceLost : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class IdleSource {
public:
    virtual ~IdleSource() = default;

    // For messages: the protocol or service, e.g. "ext-idle-notify-v1 (Wayland)".
    virtual std::string Name() const = 0;

    // Starts watching for `timeout` without input. Called once, before the first wait.
    // Throws IdleSourceLost when the desktop refuses.
    virtual void Arm(std::chrono::milliseconds timeout) = 0;

    // A descriptor that polls readable when there may be something to dispatch. Owned by
    // the source, valid for its lifetime.
    virtual int Fd() const = 0;

    // Handles whatever has arrived, reporting to `events`; never blocks. Call it before
    // every wait on Fd() (a source may hold messages read while it was busy).
    virtual void Dispatch(IdleEvents& events) = 0;
};

}  // namespace platform
