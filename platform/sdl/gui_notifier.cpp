#include "platform/sdl/gui_notifier.h"

#include <chrono>

#include "platform/gui_thread.h"
#include "platform/services.h"

namespace platform_sdl {

GuiNotifier::GuiNotifier(std::function<void(uint64_t)> deliver)
    : m_deliver(std::move(deliver)), m_gui(platform::Services().gui)
{
    m_thread = std::thread([this] { Run(); });
}

GuiNotifier::~GuiNotifier()
{
    m_closing = true;
    std::unique_lock lock(m_mutex);
    m_stop = true;
    m_wake.notify_all();
    while (!m_exited) {
        lock.unlock();
        if (m_gui)
            m_gui->ServeWorkerCalls();
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_exited; });
    }
    lock.unlock();
    m_thread.join();
}

void GuiNotifier::Post(uint64_t value)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(value);
    m_wake.notify_all();
}

void GuiNotifier::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            break;
        uint64_t value = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        // Without a GUI thread there is nowhere to deliver: the notice is dropped rather
        // than run on this thread.
        if (m_gui) {
            try {
                m_gui->RunAndWait([this, value] {
                    if (!m_closing)
                        m_deliver(value);
                });
            } catch (...) {
                // A notice whose handler failed is done with; the courier goes on.
            }
        }
        lock.lock();
    }
    m_exited = true;
    m_wake.notify_all();
}

}  // namespace platform_sdl
