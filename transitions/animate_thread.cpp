#include "transitions/animate_thread.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/gui_thread.h"
#include "platform/services.h"
#include "transitions/frame_pacer.h"

TAnimateThread::TAnimateThread(AnimateTarget& control) : Control(control)
{
    m_thread = std::thread([this] { Execute(); });
}

TAnimateThread::~TAnimateThread()
{
    // The control joins every worker before it lets go of it; this is the last resort
    // for a worker whose control failed to.
    if (m_thread.joinable())
        m_thread.join();
}

void TAnimateThread::WaitFinished(uint32_t ms)
{
    std::unique_lock lock(m_mutex);
    m_finishedChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished.load(); });
}

void TAnimateThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TAnimateThread::Execute()
{
    platform::GuiThread& gui = *platform::Services().gui;
    platform::Clock* clock = platform::Services().clock;
    FramePacer pacer(Control.RefreshPeriod());
    while (!m_terminated && Control.KeepAnimating()) {
        const uint32_t t0 = clock->TickCount();
        bool failed = false;
        try {
            gui.RunAndWait([this] { Control.AdvanceFrame(); });
        } catch (...) {
            failed = true;
        }
        if (Control.AtEnd()) {
            // A failed last frame would stay on the screen and start the next transition:
            // it is drawn again as the plain end picture.
            if (failed) {
                try {
                    gui.RunAndWait([this] { Control.DrawEndFrame(); });
                } catch (...) {
                }
            }
            m_terminated = true;
        } else {
            // A failed frame is skipped; the next one follows after the delay, as after any
            // frame.
            const uint32_t now = clock->TickCount();
            const uint32_t spent = now - t0;  // modulo 2^32: a wrap does no harm
            const uint32_t delay = Control.FrameDelay();
            const uint32_t wait = std::max(spent < delay ? delay - spent : 0u, pacer.WaitAfter(t0, now));
            if (wait > 0)
                clock->Sleep(wait);
        }
    }
    try {
        gui.RunAndWait([this] { Control.ThreadEnded(this); });
    } catch (...) {
        // An OnComplete handler that raises must not take the worker down with it.
    }
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_finishedChanged.notify_all();
}
