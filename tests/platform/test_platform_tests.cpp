// The test backend itself: timers fire at their due virtual times, and a worker's
// RunAndWait is served by the test thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/random.h"
#include "platform/testing/test_platform.h"

using platform::testing::TestPlatform;

// At 100 ms and 250 ms intervals over 500 ms, a fires at every multiple of 100 and b at 250 and
// 500. At 500 both are due, and the expected order puts a, created and enabled first, before b.
TEST(TestPlatform, TimersFireInOrderAtTheirDueTimes)
{
    TestPlatform p;
    auto a = p.CreateTimer();
    auto b = p.CreateTimer();
    std::vector<std::pair<char, uint32_t>> fired;
    a->OnTimer = [&] { fired.push_back({'a', p.TickCount()}); };
    b->OnTimer = [&] { fired.push_back({'b', p.TickCount()}); };
    a->SetInterval(100);
    b->SetInterval(250);
    a->SetEnabled(true);
    b->SetEnabled(true);
    p.Advance(500);
    std::vector<std::pair<char, uint32_t>> expected{{'a', 100}, {'a', 200}, {'b', 250}, {'a', 300},
                                                    {'a', 400}, {'a', 500}, {'b', 500}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(p.TickCount(), 500u);
}

TEST(TestPlatform, DisabledOrDestroyedTimersStaySilent)
{
    TestPlatform p;
    int count = 0;
    {
        auto t = p.CreateTimer();
        t->SetInterval(10);
        // The handler disables its own timer on the first fire, so the rest of the first Advance
        // adds nothing.
        t->OnTimer = [&] { ++count; t->SetEnabled(false); };
        t->SetEnabled(true);
        p.Advance(100);
    }
    // This Advance comes after t is destroyed, so a call to its handler now would raise the count.
    p.Advance(100);
    EXPECT_EQ(count, 1);
}

TEST(TestPlatform, WorkerCallsRunOnTheTestThread)
{
    TestPlatform p;
    std::thread::id ranOn;
    // The worker blocks inside RunAndWait until the test thread serves the call. The join
    // therefore comes only after ProcessMessages.
    std::thread worker([&] { p.RunAndWait([&] { ranOn = std::this_thread::get_id(); }); });
    ASSERT_TRUE(p.WaitForWorkerCall());
    p.ProcessMessages();
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Random, DrawsStayBelowTheBoundAndRepeatFromASeed)
{
    platform::Random r(42);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        int v = r.Next(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        first.push_back(v);
    }
    // A bound of 0 yields 0.
    EXPECT_EQ(r.Next(0), 0);
    // A second generator with the same seed must repeat the first one's 1000 draws.
    platform::Random again(42);
    for (int v : first)
        ASSERT_EQ(again.Next(7), v);
}
