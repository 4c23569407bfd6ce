// The idle rule of the sources that ask (the X server's counter, GNOME's inhibitors),
// stepped through time by hand.
#include <gtest/gtest.h>

#include <string>

#include "platform/idle/idle_tracker.h"

namespace {

using platform::IdleTracker;
using Ms = std::chrono::milliseconds;
using Event = IdleTracker::Event;

// A user and a desktop as the source sees them: the time of the last input and whether an
// inhibitor holds, sampled when the tracker asks.
struct Desk {
    IdleTracker tracker{Ms(2000)};
    Ms now{100000};
    Ms lastInput{100000};
    bool inhibited = false;
    Ms next{0};
    std::string events;  // I idle, A active, with the second they came in

    // Runs the clock on to `until`, sampling when asked.
    void RunTo(Ms until)
    {
        while (now + next <= until) {
            now += next;
            const IdleTracker::Step step = tracker.Sample(now, now - lastInput, inhibited);
            if (step.event != Event::Nothing)
                events += (step.event == Event::Idle ? "I@" : "A@") + std::to_string((now.count() - 100000) / 1000) + " ";
            next = step.next;
        }
    }
    void Input(Ms at)
    {
        RunTo(at);
        lastInput = at;
    }
};

Ms At(double seconds)
{
    return Ms(100000 + static_cast<long>(seconds * 1000));
}

TEST(IdleTracker, IdleAfterTheTimeoutAndActiveAtTheNextInput)
{
    Desk desk;
    desk.RunTo(At(1.9));
    EXPECT_EQ(desk.events, "");
    desk.RunTo(At(2.3));
    EXPECT_EQ(desk.events, "I@2 ");
    desk.Input(At(10));
    desk.RunTo(At(11.5));
    EXPECT_EQ(desk.events, "I@2 A@10 ");
    desk.RunTo(At(12.5));
    EXPECT_EQ(desk.events, "I@2 A@10 I@12 ");
}

TEST(IdleTracker, InputBeforeTheTimeoutPutsIdleOff)
{
    Desk desk;
    desk.Input(At(1.5));
    desk.Input(At(3));
    desk.RunTo(At(4.9));
    EXPECT_EQ(desk.events, "");
    desk.RunTo(At(5.3));
    EXPECT_EQ(desk.events, "I@5 ");
}

TEST(IdleTracker, AnInhibitorCountsAsInputTheTimeoutRunsFromItsEnd)
{
    Desk desk;
    desk.tracker = IdleTracker(Ms(20000));
    desk.inhibited = true;  // a film plays, nobody touches anything
    desk.RunTo(At(60));
    EXPECT_EQ(desk.events, "");
    desk.inhibited = false;  // the film ends at about 60 s
    desk.RunTo(At(79));
    EXPECT_EQ(desk.events, "") << "idle counts from the inhibitor's end, not from the last input";
    desk.RunTo(At(86));
    EXPECT_EQ(desk.events.substr(0, 3), "I@8") << desk.events;
}

TEST(IdleTracker, AShortInhibitorBetweenTwoLookingTimesIsSeen)
{
    // Inhibitors are looked for every few seconds even while the deadline is far.
    Desk desk;
    desk.tracker = IdleTracker(Ms(60000));
    desk.RunTo(At(10));
    desk.inhibited = true;
    desk.RunTo(At(30));
    desk.inhibited = false;
    desk.RunTo(At(75));
    EXPECT_EQ(desk.events, "") << "the 60 s count from the inhibitor's end, about 30 s";
    desk.RunTo(At(95));
    EXPECT_EQ(desk.events.substr(0, 3), "I@9") << desk.events;
}

TEST(IdleTracker, NoteActiveEndsTheIdlePeriodForWatchSources)
{
    IdleTracker tracker(Ms(2000));
    EXPECT_EQ(tracker.Sample(Ms(5000), Ms(2500), false).event, Event::Idle);
    EXPECT_TRUE(tracker.Idle());
    tracker.NoteActive();
    EXPECT_FALSE(tracker.Idle());
    EXPECT_EQ(tracker.Sample(Ms(9000), Ms(2100), true).event, Event::Nothing) << "inhibited";
    EXPECT_EQ(tracker.Sample(Ms(10000), Ms(3100), false).event, Event::Nothing) << "1 s after the inhibitor";
    EXPECT_EQ(tracker.Sample(Ms(11000), Ms(4100), false).event, Event::Idle);
}

}  // namespace
