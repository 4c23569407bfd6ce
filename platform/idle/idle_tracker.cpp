#include "platform/idle/idle_tracker.h"

namespace platform {

IdleTracker::Step IdleTracker::Sample(Ms now, Ms idle, bool inhibited)
{
    if (inhibited)
        m_lastInhibited = now;
    Event event = Event::Nothing;
    if (m_idle) {
        // The counter only grows while nobody touches anything: a smaller one means input.
        const bool input = idle < m_lastIdle;
        m_lastIdle = idle;
        if (!input)
            return {Event::Nothing, kActivityPoll};
        m_idle = false;
        event = Event::Active;
    }
    m_lastIdle = idle;
    const Ms counted = m_lastInhibited ? std::min(idle, now - *m_lastInhibited) : idle;
    if (event == Event::Nothing && !inhibited && counted >= m_timeout) {
        m_idle = true;
        return {Event::Idle, kActivityPoll};
    }
    // A few milliseconds at least: the counter may lag the clock a little.
    return {event, std::clamp(m_timeout - counted, Ms(10), m_inhibitorPoll)};
}

}  // namespace platform
