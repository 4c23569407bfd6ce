// The end of the process with background work still running, in a child process each
// (gtest's death tests): the work is a picture read that never ends.
#include "app/process_end.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <future>

#include "platform/linux/linux_services.h"
#include "platform/services.h"

namespace {

// Installs the product's background work and starts a job on it that runs until the
// process ends (busy), or none (idle); then ends as the program does.
void EndWithAJob(bool busy)
{
    alarm(20);  // a process still waiting then is killed by the signal: the test fails
    static platform::linux_impl::ThreadBackgroundWork work;
    platform::ServiceSet set = platform::Services();
    set.background = &work;
    platform::InstallServices(set);
    static std::promise<void> never;
    if (busy) {
        std::shared_future<void> held = never.get_future().share();
        work.Run([held] { held.wait(); });
    }
    EndAtOnceIfBackgroundBusy(0);
    std::exit(3);  // returned, as main then returns
}

// A closed preview waited for the read of its next picture (4 s for a large PNG, for
// ever for one that never comes): the process now ends at once, with exit code 0.
TEST(ProcessEnd, AReadStillRunningIsNotWaitedFor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndWithAJob(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(EndWithAJob(false), ::testing::ExitedWithCode(3), "");
}

}  // namespace
