// The idle rule against a recording launcher: what the sources report, in the orders
// desktops report it, and the shows that come of it.
#include <gtest/gtest.h>

#include <string>

#include "idle/idle_session.h"

namespace {

// Counts every Start call, failed ones included, and returns startable, so a test can make starts
// fail.
class RecordingLauncher final : public ShowLauncher {
public:
    bool Start() override
    {
        ++starts;
        return startable;
    }
    int starts = 0;
    bool startable = true;
};

// Plays a script: I idle, A active, E the show ends; returns the number of shows started.
int Play(const std::string& script, bool startable = true)
{
    // Each script plays against a fresh launcher and session, so the cases share no state;
    // characters other than I, A and E are skipped by the switch.
    RecordingLauncher launcher;
    launcher.startable = startable;
    IdleSession session(launcher);
    for (const char step : script) {
        switch (step) {
        case 'I': session.Idle(); break;
        case 'A': session.Active(); break;
        case 'E': session.ShowEnded(); break;
        }
    }
    return launcher.starts;
}

TEST(IdleSession, OneShowPerIdlePeriodNeverTwoAtOnce)
{
    struct Case {
        const char* script;
        int starts;
        const char* what;
    } cases[] = {
        {"", 0, "nothing without idle"},
        {"I", 1, "idle starts the show"},
        {"IAEI", 2, "a key ends the show: the next idle period starts it again"},
        {"IEAI", 2, "the show's end may come before the source sees the input"},
        {"IAI", 1, "idle again while the show still runs: no second show"},
        {"IAIE", 1, "the show ends without input in a period it overlapped: none until the user comes back"},
        {"IAIEAI", 2, "...and the user comes back and leaves again"},
        {"IE", 1, "the show ends by itself (no pictures, an error): not started over and over"},
        {"IEI", 1, "a source repeating Idle without Active changes nothing"},
        {"IEAIEAIEAI", 4, "every idle period its show"},
        {"AAI", 1, "Active without a show is harmless"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Play(c.script), c.starts) << c.script << ": " << c.what;
}

TEST(IdleSession, AShowThatCannotStartIsTriedAgainNextIdlePeriodOnly)
{
    // starts counts attempts, not running shows.
    RecordingLauncher launcher;
    launcher.startable = false;
    IdleSession session(launcher);
    session.Idle();
    EXPECT_FALSE(session.ShowRunning());
    // A failed start is not retried on a repeated Idle; only Active followed by Idle tries again,
    // which the count of 2 below shows.
    session.Idle();
    EXPECT_EQ(launcher.starts, 1);
    launcher.startable = true;
    session.Active();
    session.Idle();
    EXPECT_EQ(launcher.starts, 2);
    EXPECT_TRUE(session.ShowRunning());
}

}  // namespace
