/*
 * Implements the test backend. Virtual timers register with their TestPlatform and are fired by
 * Advance as it moves the virtual clock. Worker threads hand calls to the test thread through a
 * queue of Pending records guarded by one mutex: RunAndWait queues a record and blocks, and
 * ServeOne on the test thread runs it and passes back any exception. The registry is a map keyed
 * by lower-cased key and value names.
 */
#include "platform/testing/test_platform.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "base/ascii.h"

namespace platform::testing {

class VirtualTimer final : public Timer {
public:
    explicit VirtualTimer(TestPlatform& owner) : m_owner(owner) {}
    // Unregisters from the owner so that Advance never visits a destroyed timer.
    ~VirtualTimer() override { m_owner.Forget(this); }

    void SetInterval(uint32_t ms) override
    {
        m_interval = ms;
        Restart();
    }
    uint32_t Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        Restart();
    }
    bool Enabled() const override { return m_enabled; }

    // The due time counts from the current virtual time, so enabling or a new interval starts a
    // full period: at tick 500 with interval 1000 the timer falls due at 1500.
    void Restart() { m_due = static_cast<uint64_t>(m_owner.TickCount()) + m_interval; }
    // An enabled timer with interval 0 never fires.
    bool Live() const { return m_enabled && m_interval > 0; }
    uint64_t Due() const { return m_due; }

private:
    TestPlatform& m_owner;
    uint32_t m_interval = 1000;
    bool m_enabled = false;
    uint64_t m_due = 0;
};

TestPlatform::TestPlatform() : m_guiThread(std::this_thread::get_id())
{
    ServiceSet set;
    set.clock = this;
    set.timers = this;
    set.gui = this;
    set.registry = this;
    set.passwords = this;
    set.instanceLock = this;
    set.libraries = nullptr;
    // Services not set here are null while this platform is installed; the previous set is kept
    // for the destructor.
    m_previous = InstallServices(set);
}

TestPlatform::~TestPlatform()
{
    InstallServices(m_previous);
}

void TestPlatform::Advance(uint32_t ms)
{
    uint64_t end = static_cast<uint64_t>(m_now.load()) + ms;
    for (;;) {
        VirtualTimer* next = nullptr;
        // Picks the earliest due timer within end; on equal due times the one registered first
        // wins, because the comparison is strict.
        for (VirtualTimer* t : m_timers)
            if (t->Live() && t->Due() <= end && (!next || t->Due() < next->Due()))
                next = t;
        if (!next)
            break;
        // max keeps the clock from going back when a timer was overdue: at now 2000 with due 1500
        // the clock stays at 2000.
        m_now = static_cast<uint32_t>(std::max<uint64_t>(next->Due(), m_now.load()));
        // Restarting before the callback lets OnTimer disable or change the timer; the list is
        // scanned again after each firing, so interval 100 advanced by 350 from 0 fires at 100,
        // 200 and 300.
        next->Restart();
        if (next->OnTimer)
            next->OnTimer();
    }
    m_now = static_cast<uint32_t>(end);
}

std::unique_ptr<Timer> TestPlatform::CreateTimer()
{
    auto timer = std::make_unique<VirtualTimer>(*this);
    m_timers.push_back(timer.get());
    return timer;
}

std::vector<Timer*> TestPlatform::LiveTimers() const
{
    return {m_timers.begin(), m_timers.end()};
}

void TestPlatform::Forget(VirtualTimer* timer)
{
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), timer), m_timers.end());
}

void TestPlatform::RunAndWait(const std::function<void()>& call)
{
    // A call from the GUI thread runs directly; queuing it would wait for a thread that is itself
    // waiting.
    if (std::this_thread::get_id() == m_guiThread) {
        call();
        return;
    }
    // The record lives on this worker's stack, which stays blocked until done is set, so the
    // queued pointer stays valid.
    Pending pending{&call, false, nullptr};
    std::unique_lock lock(m_mutex);
    m_pending.push_back(&pending);
    m_queued.notify_all();
    m_done.wait(lock, [&] { return pending.done; });
    if (pending.error)
        std::rethrow_exception(pending.error);
}

void TestPlatform::ServeWorkerCalls()
{
    // A timeout of 0 drains what is queued without waiting for more.
    while (ServeOne(0)) {
    }
}

bool TestPlatform::ServeOne(int timeoutMs)
{
    Pending* pending;
    {
        std::unique_lock lock(m_mutex);
        if (!m_queued.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_pending.empty(); }))
            return false;
        pending = m_pending.front();
        m_pending.pop_front();
    }
    std::exception_ptr error;
    // The call runs outside the lock, so other workers can queue while it runs.
    try {
        (*pending->call)();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(m_mutex);
    // Set under the mutex so that the waiting worker's predicate sees both together.
    pending->error = error;
    pending->done = true;
    m_done.notify_all();
    return true;
}

void TestPlatform::ProcessMessages()
{
    if (OnProcessMessages)
        OnProcessMessages();
    ServeWorkerCalls();
}

bool TestPlatform::WaitForWorkerCall(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_queued.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_pending.empty(); });
}

std::optional<std::string> TestPlatform::ReadString(const std::string& key, const std::string& value)
{
    auto it = m_registry.find({LowerAscii(key), LowerAscii(value)});
    if (it == m_registry.end())
        return std::nullopt;
    return it->second;
}

bool TestPlatform::KeyExists(const std::string& key)
{
    const std::string lower = LowerAscii(key);
    // A key exists only once some value under it has been set.
    for (const auto& [name, data] : m_registry)
        if (name.first == lower)
            return true;
    return false;
}

void TestPlatform::SetRegistry(const std::string& key, const std::string& value, const std::string& data)
{
    m_registry[{LowerAscii(key), LowerAscii(value)}] = data;
}

int32_t TestPlatform::ChangePassword(uint64_t ownerWindow)
{
    changePasswordCalls.push_back(ownerWindow);
    return changePasswordResult;
}

bool TestPlatform::VerifyPassword(uint64_t)
{
    ++verifyPasswordCalls;
    return verifyPasswordResult;
}

bool TestPlatform::Acquire(const std::string& name)
{
    // A name already acquired here is refused too, so a second Acquire of the same name returns
    // false.
    if (heldElsewhere.count(name) || acquired.count(name))
        return false;
    acquired.insert(name);
    return true;
}

}  // namespace platform::testing
