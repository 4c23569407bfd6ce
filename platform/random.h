#pragma once
// The program's one pseudo-random generator. Stands in for the platform's Random /
// Randomize: a 32-bit linear congruential generator, uniform integer draws below a bound.
//
// GUI thread only; not locked.
#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(uint32_t seed = 0) : m_seed(seed) {}
    // An integer uniformly drawn from 0 <= r < bound; 0 when bound <= 0. Inline: the
    // random effects draw tens of thousands of numbers a frame.
    int32_t Next(int32_t bound)
    {
        m_seed = m_seed * 134775813u + 1u;
        if (bound <= 0)
            return 0;
        return static_cast<int32_t>((static_cast<uint64_t>(m_seed) * static_cast<uint32_t>(bound)) >> 32);
    }
    // A float uniformly drawn from 0 <= r < 1.
    double NextDouble();
    void SetSeed(uint32_t seed) { m_seed = seed; }
    uint32_t Seed() const { return m_seed; }
    // Seeds from the installed clock, as Randomize does. Ignored while the seed is pinned.
    void Randomize();
    // Pins the seed for reproducible runs (tests, the effect renderer's --seed):
    // later Randomize calls then leave the sequence alone.
    void Pin(uint32_t seed) { m_seed = seed; m_pinned = true; }
    void Unpin() { m_pinned = false; }

private:
    uint32_t m_seed;
    bool m_pinned = false;
};

// The shared generator.
Random& Rng();

}  // namespace platform
