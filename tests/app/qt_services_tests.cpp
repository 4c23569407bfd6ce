/*
 * Checks the Qt timer factory and the GUI-thread call service, with the test thread acting as the
 * GUI thread. One QCoreApplication is made per process, and Spin pumps its event loop so that
 * timer ticks and calls posted from worker threads run here.
 */
#include "platform/qt/qt_services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using namespace platform::qt;

class QtServices : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Only one QCoreApplication may exist per process, so one made earlier is reused.
        if (!QCoreApplication::instance())
            app = new QCoreApplication(argc, argv);
    }
    // Runs the event loop until done() or timeoutMs.
    static bool Spin(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked again so that a condition met on the last pass still counts.
        return done();
    }

    // Static storage keeps argc and argv alive for as long as the application, which Qt requires.
    static inline int argc = 1;
    static inline char name[] = "app_tests";
    static inline char* argv[] = {name, nullptr};
    static inline QCoreApplication* app = nullptr;
};

TEST_F(QtServices, TimersFireRestartAndMayDieInTheirHandler)
{
    QtTimerFactory factory;
    auto timer = factory.CreateTimer();
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1000u);
    int fired = 0;
    timer->OnTimer = [&] { ++fired; };
    timer->SetInterval(10);
    timer->SetEnabled(true);
    EXPECT_TRUE(Spin([&] { return fired >= 3; }));

    // Interval 0 never fires.
    timer->SetInterval(0);
    fired = 0;
    // Spins 50 ms with a never-true condition only to give an interval-0 timer a chance to fire.
    Spin([] { return false; }, 50);
    EXPECT_EQ(fired, 0);

    // A handler that destroys its own timer.
    timer->SetInterval(5);
    timer->OnTimer = [&] {
        ++fired;
        timer.reset();
    };
    EXPECT_TRUE(Spin([&] { return !timer; }));
    EXPECT_EQ(fired, 1);
    // Runs pending deferred deletions so that any Qt object whose deletion was deferred goes
    // before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(QtServices, WorkerCallsRunOnTheGuiThreadAndWait)
{
    QtGuiThread gui;
    const std::thread::id guiId = std::this_thread::get_id();
    std::atomic<int> step{0};
    std::thread::id ranOn;
    std::string error;
    std::thread worker([&] {
        gui.RunAndWait([&] { ranOn = std::this_thread::get_id(); });
        step = 1;
        try {
            // The exception thrown on the GUI thread comes back out of RunAndWait in the worker.
            gui.RunAndWait([] { throw std::runtime_error("from the GUI thread"); });
        } catch (const std::exception& e) {
            error = e.what();
        }
        step = 2;
    });
    EXPECT_TRUE(Spin([&] { return step == 2; }));
    worker.join();
    EXPECT_EQ(ranOn, guiId);
    EXPECT_EQ(error, "from the GUI thread");

    // Served while the GUI thread waits for the worker, without the event loop.
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        gui.RunAndWait([] {});
        done = true;
    });
    // Busy-loops on ServeWorkerCalls, not the event loop, until the waiting call has run.
    while (!done)
        gui.ServeWorkerCalls();
    waiter.join();

    bool direct = false;
    gui.RunAndWait([&] { direct = true; });  // on the GUI thread itself: at once
    EXPECT_TRUE(direct);
}

}  // namespace
