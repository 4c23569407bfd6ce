#include "platform/random.h"

#include "platform/clock.h"
#include "platform/services.h"

namespace platform {

int32_t Random::Next(int32_t bound)
{
    m_seed = m_seed * 134775813u + 1u;
    if (bound <= 0)
        return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(m_seed) * static_cast<uint32_t>(bound)) >> 32);
}

double Random::NextDouble()
{
    m_seed = m_seed * 134775813u + 1u;
    return m_seed / 4294967296.0;
}

void Random::Randomize()
{
    if (m_pinned)
        return;
    Clock* clock = Services().clock;
    m_seed = clock ? clock->TickCount() : 0;
}

Random& Rng()
{
    static Random generator;
    return generator;
}

}  // namespace platform
