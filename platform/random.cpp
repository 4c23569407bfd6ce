/*
 * NextDouble takes the same 32-bit step as Next and divides the new seed by 2^32, giving 0 <= r <
 * 1.
 */
#include "platform/random.h"

#include "platform/clock.h"
#include "platform/services.h"

namespace platform {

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
    // Without a clock the seed is 0.
    m_seed = clock ? clock->TickCount() : 0;
}

Random& Rng()
{
    static Random generator;
    return generator;
}

}  // namespace platform
