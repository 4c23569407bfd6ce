#pragma once
// A complete, small backend for tests: a virtual clock, timers fired by moving that
// clock, a GUI-thread queue served by hand, an in-memory registry, a lock and a
// password provider with settable answers. Constructing a TestPlatform installs it;
// destroying it restores what was installed before.
//
// Threading: everything is called on the test's thread (the "GUI thread"), except
// RunAndWait and Clock::Sleep, which worker threads call.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/gui_thread.h"
#include "platform/instance_lock.h"
#include "platform/library.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/timer.h"

namespace platform::testing {

class VirtualTimer;

class TestPlatform final : public Clock,
                           public TimerFactory,
                           public GuiThread,
                           public Registry,
                           public PasswordProvider,
                           public InstanceLock {
public:
    TestPlatform();
    ~TestPlatform() override;
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    // Clock. Sleep advances virtual time without blocking.
    uint32_t TickCount() override { return m_now.load(); }
    void Sleep(uint32_t ms) override { m_now += ms; }
    void SetTime(uint32_t ms) { m_now = ms; }
    // Moves time forward by ms, firing every due timer in time order (each at its due time).
    void Advance(uint32_t ms);

    // Timers.
    std::unique_ptr<Timer> CreateTimer() override;
    // The live timers, in creation order.
    std::vector<Timer*> LiveTimers() const;

    // GUI thread.
    void RunAndWait(const std::function<void()>& call) override;
    void ProcessMessages() override;
    void ServeWorkerCalls() override;
    // Blocks until a worker has queued a call or timeoutMs of real time passed; true if one is queued.
    bool WaitForWorkerCall(int timeoutMs = 5000);
    // Waits the same way for one worker call and runs it alone, so that a test can let a
    // worker run exactly n frames; false if none came.
    bool ServeOne(int timeoutMs = 5000);
    // Run on every ProcessMessages, as queued input would be.
    std::function<void()> OnProcessMessages;

    // Registry: Set(key, value, data); value "" is the default value.
    std::optional<std::string> ReadString(const std::string& key, const std::string& value) override;
    bool KeyExists(const std::string& key) override;
    void SetRegistry(const std::string& key, const std::string& value, const std::string& data);

    // Passwords.
    int32_t ChangePassword(uint64_t ownerWindow) override;
    bool VerifyPassword(uint64_t ownerWindow) override;
    int32_t changePasswordResult = -1;
    bool verifyPasswordResult = true;
    std::vector<uint64_t> changePasswordCalls;
    int verifyPasswordCalls = 0;

    // Instance lock: names held by "another process".
    bool Acquire(const std::string& name) override;
    std::set<std::string> heldElsewhere;
    std::set<std::string> acquired;

    // Optional library loader tests may set (for example a real dlopen loader).
    LibraryLoader* libraries = nullptr;

private:
    friend class VirtualTimer;
    void Forget(VirtualTimer* timer);

    std::atomic<uint32_t> m_now{0};
    std::vector<VirtualTimer*> m_timers;
    std::map<std::pair<std::string, std::string>, std::string> m_registry;

    std::thread::id m_guiThread;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    struct Pending {
        const std::function<void()>* call;
        bool done = false;
        std::exception_ptr error;
    };
    std::deque<Pending*> m_pending;
    std::condition_variable m_done;

    ServiceSet m_previous;
};

}  // namespace platform::testing
