#include "transitions/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frames that take `cost` ms each, paced to a display of `period` ms: when each one starts
// (ticks from `first`, the clock wrapping on the way for the last case).
std::vector<uint32_t> Starts(double period, uint32_t cost, int frames, uint32_t first = 1000)
{
    FramePacer pacer(period);
    std::vector<uint32_t> starts;
    uint32_t t = first;
    for (int i = 0; i < frames; ++i) {
        starts.push_back(t - first);
        const uint32_t end = t + cost;
        t = end + pacer.WaitAfter(t, end);
    }
    return starts;
}

TEST(FramePacer, OneFramePerRefreshOnAverageWithWholeMilliseconds)
{
    const struct {
        double period;
        uint32_t cost, first;
        std::vector<uint32_t> starts;
    } cases[] = {
        // 60 Hz: 16 or 17 ms apart, never drifting from the refresh slots.
        {1000.0 / 60, 3, 1000, {0, 17, 34, 50, 67, 84, 100}},
        {1000.0 / 60, 3, 0xFFFFFFF0u, {0, 17, 34, 50, 67, 84, 100}},
        // Frames slower than a period run as they come, one after the other.
        {10, 25, 1000, {0, 25, 50, 75, 100, 125, 150}},
        // No period: nothing paced.
        {0, 2, 1000, {0, 2, 4, 6, 8, 10, 12}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Starts(c.period, c.cost, 7, c.first), c.starts) << c.period << " " << c.cost;
}

// A frame that comes a period or more late starts the slots afresh: the next frames do not
// crowd in to catch up with the slots it missed.
TEST(FramePacer, ALateFrameStartsTheSlotsAfresh)
{
    FramePacer pacer(1000.0 / 60);
    EXPECT_EQ(pacer.WaitAfter(0, 2), 15u);     // next slot at 16.7
    EXPECT_EQ(pacer.WaitAfter(17, 60), 0u);    // took 43 ms: the next one is late
    EXPECT_EQ(pacer.WaitAfter(60, 62), 15u);   // so the slots count from 60 now, not from 0
    EXPECT_EQ(pacer.WaitAfter(77, 79), 15u);   // 60 + 33.3
}

}  // namespace
