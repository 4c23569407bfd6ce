#include "transitions/frame_pacer.h"

#include <cmath>

uint32_t FramePacer::WaitAfter(uint32_t start, uint32_t now)
{
    if (!(m_period > 0))
        return 0;
    // This frame's slot is the one it was due in, unless it came a period or more late.
    if (!m_anchored || static_cast<uint32_t>(start - m_base) >= m_slot + m_period) {
        m_anchored = true;
        m_base = start;
        m_slot = 0;
    }
    m_slot += m_period;
    const double elapsed = static_cast<uint32_t>(now - m_base);
    // A slot a rounding error past a whole millisecond is that millisecond.
    const double wait = std::ceil(m_slot - elapsed - 1e-6);
    return wait > 0 ? static_cast<uint32_t>(wait) : 0;
}
