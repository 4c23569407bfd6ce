// The loop of imagesaver-idle with a scripted idle source and real show processes (a shell
// script that notes its start and its end): shows start and are reaped, and the loop's end
// ends a running show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "idle/idle_loop.h"
#include "tests/config/temp_folder.h"

namespace {

// Reports what is written into its pipe: I idle, A active, L the desktop went away.
class ScriptedSource final : public platform::IdleSource {
public:
    // The pipe is non-blocking so that Dispatch can drain every pending step and stop when read
    // finds nothing, rather than blocking the loop; close-on-exec keeps both ends out of the show
    // processes the loop starts.
    ScriptedSource() { EXPECT_EQ(pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC), 0); }
    ~ScriptedSource() override
    {
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    std::string Name() const override { return "scripted"; }
    void Arm(std::chrono::milliseconds) override {}
    int Fd() const override { return m_pipe[0]; }
    void Dispatch(platform::IdleEvents& events) override
    {
        char step = 0;
        // Steps are read one byte at a time, so "AI" written at once becomes Active and then Idle
        // within one Dispatch call; other bytes are skipped, and after an 'L' the bytes behind it
        // stay unread.
        while (read(m_pipe[0], &step, 1) == 1) {
            if (step == 'I')
                events.Idle();
            else if (step == 'A')
                events.Active();
            else if (step == 'L')
                throw platform::IdleSourceLost("gone");
        }
    }
    // Called from the test's second thread; a failed ASSERT_GT there only returns from Say and
    // marks the test failed.
    void Say(const char* steps) { ASSERT_GT(write(m_pipe[1], steps, strlen(steps)), 0); }

private:
    int m_pipe[2] = {-1, -1};
};

class IdleLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = folder.Path() + "show.log";
        // The script logs "start" with its first argument, then waits on a sleep whose length it
        // reads from the length file at each start, so ShowLasts sets how long the next show runs;
        // on SIGTERM it kills the sleep and logs "term" instead of "end".
        saver = folder.Write("Saver", "#!/bin/sh\n"
                                      "echo \"start $1\" >>'" + log + "'\n"
                                      "trap 'kill $! 2>/dev/null; echo term >>\"" + log + "\"; exit 0' TERM\n"
                                      "sleep \"$(cat '" + folder.Path() + "length')\" & wait\n"
                                      "echo end >>'" + log + "'\n");
        chmod(saver.c_str(), 0755);
        ShowLasts("30");
        // The descriptor is handed to RunIdleLoop, and the tests end the loop through it with
        // kill(getpid(), ...); TearDown later unblocks SIGCHLD, SIGTERM, SIGINT and SIGHUP.
        signals = BlockedSignalsFd();
        ASSERT_GE(signals, 0);
    }
    void TearDown() override
    {
        close(signals);
        // Whatever is still pending goes with the mask.
        sigset_t set;
        sigemptyset(&set);
        for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
            sigaddset(&set, s);
        timespec none{};
        // With a zero timeout, sigtimedwait returns at once; each pending signal of the set is
        // taken until none is left, so unblocking cannot deliver a leftover SIGTERM or SIGINT with
        // its default action to the test process.
        while (sigtimedwait(&set, nullptr, &none) > 0) {
        }
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
    void ShowLasts(const char* seconds) { folder.Write("length", seconds); }
    std::string Log() const { return folder.Read("show.log"); }
    // Waits until the log reads `text` (5 s at most).
    bool LogBecomes(const std::string& text) const
    {
        // 250 tries of 20 ms make the 5 s; the log is read once more after the loop, so a match on
        // the last try still counts.
        for (int i = 0; i < 250 && Log() != text; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Log() == text;
    }

    TempFolder folder;
    std::string log, saver;
    int signals = -1;
};

TEST_F(IdleLoop, ASignalEndsTheLoopAndTheRunningShow)
{
    ScriptedSource source;
    ChildShow show(saver);
    IdleSession session(show);
    // While RunIdleLoop holds the main thread, this thread plays the user and the desktop, then
    // ends the loop with a signal to the whole process.
    std::thread user([&] {
        source.Say("I");
        if (LogBecomes("start /s\n"))
            source.Say("AI");  // idle again while it runs: no second show
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The 300 ms give the loop time to handle "AI"; the 30 s show is still running, so the
        // loop must stop it, and the log must end with "term".
        kill(getpid(), SIGTERM);
    });
    EXPECT_EQ(RunIdleLoop(source, session, show, signals), 0);
    user.join();
    EXPECT_FALSE(show.Running());
    EXPECT_EQ(Log(), "start /s\nterm\n");
}

TEST_F(IdleLoop, AnEndedShowIsReapedAndStartsAgainNextIdlePeriodOnly)
{
    // At 0.2 s each show ends by itself and logs "end", and the loop has to reap it.
    ShowLasts("0.2");
    ScriptedSource source;
    ChildShow show(saver);
    IdleSession session(show);
    std::thread user([&] {
        source.Say("I");
        const bool first = LogBecomes("start /s\nend\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        source.Say("I");  // a repeated Idle without input: nothing
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // AI is sent only if the repeated Idle started nothing, so a wrong second start shows in
        // the final log rather than being hidden by a later one.
        if (first && Log() == "start /s\nend\n")
            source.Say("AI");
        LogBecomes("start /s\nend\nstart /s\nend\n");
        // SIGINT is sent even if the wait ran out, so a wrong log fails the check below instead of
        // leaving the loop running.
        kill(getpid(), SIGINT);
    });
    EXPECT_EQ(RunIdleLoop(source, session, show, signals), 0);
    user.join();
    EXPECT_EQ(Log(), "start /s\nend\nstart /s\nend\n");
    EXPECT_FALSE(session.ShowRunning());
}

TEST_F(IdleLoop, ALostSourceEndsTheLoopWithCode1AndTheShowWithIt)
{
    ScriptedSource source;
    ChildShow show(saver);
    IdleSession session(show);
    std::thread user([&] {
        source.Say("I");
        LogBecomes("start /s\n");
        // 'L' makes Dispatch throw IdleSourceLost; the expected code 1 and the "term" line show
        // that the loop ends and stops the running show with it.
        source.Say("L");
    });
    EXPECT_EQ(RunIdleLoop(source, session, show, signals), 1);
    user.join();
    EXPECT_EQ(Log(), "start /s\nterm\n");
}

TEST_F(IdleLoop, ASaverThatCannotStartIsSaidAndTheLoopGoesOn)
{
    ScriptedSource source;
    // The path names no file in the test's folder, so no start can succeed; "IAI" asks for two,
    // and the loop must still be running when SIGHUP ends it with 0.
    ChildShow show(folder.Path() + "no such saver");
    IdleSession session(show);
    std::thread user([&] {
        source.Say("IAI");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(getpid(), SIGHUP);
    });
    // Capture begins before the loop runs, because the "cannot start" message is written from
    // inside RunIdleLoop.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunIdleLoop(source, session, show, signals), 0);
    user.join();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot start " + folder.Path() + "no such saver"), std::string::npos) << said;
}

}  // namespace
