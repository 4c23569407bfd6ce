#include <thread>
#include <utility>

#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

void ThreadBackgroundWork::Run(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_running;
    }
    // Detached: the one who asked may be gone (a show closed by a key while a large
    // picture decodes) long before the job ends, and the process ends without waiting.
    std::thread([this, job = std::move(job)] {
        try {
            job();
        } catch (...) {
            // A job reports its own errors; one that escapes must not end the process.
        }
        std::lock_guard lock(m_mutex);
        --m_running;
    }).detach();
}

bool ThreadBackgroundWork::Busy()
{
    std::lock_guard lock(m_mutex);
    return m_running > 0;
}

}  // namespace platform::linux_impl
