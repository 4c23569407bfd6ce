#pragma once
// The idle rule for sources that see the user's idle time only when they ask (the X
// server's counter) or see inhibitors only when they ask (GNOME's session manager): the
// desktop's own notifications leave both to the compositor. An inhibitor counts as input:
// once it ends, the user must stay idle the whole timeout again, as a compositor restarts
// its idle timer when the last inhibitor goes. Pure: the caller brings the time and the
// samples, and is told what to report and when to ask next.
#include <algorithm>
#include <chrono>
#include <optional>

namespace platform {

class IdleTracker {
public:
    using Ms = std::chrono::milliseconds;

    // How often an idle user is asked about again, to see the input that ends the idle
    // period.
    static constexpr Ms kActivityPoll{250};

    // A waiting user is asked about a tenth of the timeout apart (0.1 to 5 s), to see
    // inhibitors come and go: the end of one is known that closely.
    explicit IdleTracker(Ms timeout) : m_timeout(timeout), m_inhibitorPoll(std::clamp(timeout / 10, Ms(100), Ms(5000))) {}

    enum class Event { Nothing, Idle, Active };
    struct Step {
        Event event;
        Ms next;  // ask again after this long
    };

    // At `now` (any steady origin, never going back) the user has given no input for
    // `idle`, and an inhibitor holds or not.
    Step Sample(Ms now, Ms idle, bool inhibited);

    // Input learnt of by other means (a watch that fires on input): the idle period is over.
    void NoteActive() { m_idle = false; }

    bool Idle() const { return m_idle; }

private:
    Ms m_timeout;
    Ms m_inhibitorPoll;
    bool m_idle = false;
    Ms m_lastIdle{0};
    std::optional<Ms> m_lastInhibited;
};

}  // namespace platform
