#pragma once
// Hands notices raised on any thread (the sound system's own included) to the GUI
// thread without ever blocking the thread that raises them: a small courier thread
// queues them and runs each on the GUI thread through platform::GuiThread::RunAndWait.
//
// Created and destroyed on the GUI thread. Destruction waits for the courier and
// serves its pending call meanwhile, so it cannot lock up against it; notices still
// queued then are dropped.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {
class GuiThread;
}

namespace platform_sdl {

class GuiNotifier {
public:
    // deliver runs on the GUI thread with the value each Post carried.
    explicit GuiNotifier(std::function<void(uint64_t)> deliver);
    ~GuiNotifier();
    GuiNotifier(const GuiNotifier&) = delete;
    GuiNotifier& operator=(const GuiNotifier&) = delete;

    // Any thread. Takes a short lock only.
    void Post(uint64_t value);

private:
    void Run();

    std::function<void(uint64_t)> m_deliver;
    platform::GuiThread* m_gui;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<uint64_t> m_queue;  // guarded by m_mutex
    bool m_stop = false;           // guarded by m_mutex
    bool m_exited = false;         // guarded by m_mutex
    bool m_closing = false;        // GUI thread only
    std::thread m_thread;
};

}  // namespace platform_sdl
