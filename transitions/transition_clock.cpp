/*
 * Run either starts a worker or, without one, drives frames itself in RunUnthreadedLoop, which
 * waits out each frame's delay while pumping GUI messages. Both paths end in Finish: the worker's
 * termination handler calls ThreadEnded, and the loop calls Finish directly. Finish parks the
 * current worker in m_endedThreads and tells the listener. Parked workers are joined later:
 * finished ones at the next Run, every one at Shutdown. Stop and Shutdown terminate the live
 * worker and wait for it while serving its calls to the GUI thread.
 */
#include "transitions/transition_clock.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/gui_thread.h"
#include "platform/services.h"
#include "transitions/frame_pacer.h"

namespace {

// Without a platform clock, steady_clock milliseconds truncated to 32 bits serve instead.
uint32_t Ticks()
{
    if (platform::Clock* clock = platform::Services().clock)
        return clock->TickCount();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Clears a flag when the scope ends, also by an exception.
struct FlagScope {
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    bool& flag;
};

}  // namespace

void TransitionClock::SetStep(uint16_t value)
{
    // A step of 0 becomes 1 and 250 becomes 100.
    m_step = value == 0 ? 1 : std::min<uint16_t>(value, 100);
}

void TransitionClock::SetManual(bool value)
{
    if (value == m_manual)
        return;
    m_manual = value;
    // While idle, the progress resets to the start: 100 in reverse, otherwise 0. While running,
    // switching Manual off restarts movement only when neither a worker nor the loop is already
    // driving it.
    if (!m_running)
        m_progress = m_reverse ? 100 : 0;
    else if (!value && !m_animateThread && !m_looping)
        Run();
}

void TransitionClock::SetProgress(int32_t value)
{
    value = std::clamp(value, 0, 100);
    if (!m_running || value == m_progress)
        return;
    const int32_t from = m_progress;
    m_progress = static_cast<uint8_t>(value);
    m_listener.ProgressMoved(from);
}

void TransitionClock::Begin()
{
    m_running = true;
}

void TransitionClock::Run()
{
    // Only workers that have already finished are joined here, so Run never blocks on a live one.
    JoinFinishedThreads(false);
    // A worker needs both a GUI thread service and a platform clock. Otherwise frames run on the
    // calling thread.
    if (m_threaded && platform::Services().gui && platform::Services().clock) {
        m_animateThread = std::make_shared<TAnimateThread>(static_cast<AnimateTarget&>(*this));
        return;
    }
    RunUnthreadedLoop();
}

void TransitionClock::RunUnthreadedLoop()
{
    // m_looping stays set while the loop runs, so a SetManual reached from ProcessMessages does
    // not start a second loop.
    FlagScope looping(m_looping);
    platform::GuiThread* gui = platform::Services().gui;
    FramePacer pacer(m_refreshPeriod);
    bool done = false;
    do {
        const uint32_t t0 = Ticks();
        AdvanceFrame();
        done = AtEnd();
        if (!done) {
            // Tick differences are taken modulo 2^32, so a wrap of the counter does no harm.
            const uint32_t now = Ticks();
            // Take a delay of 30, a frame that took 5 ms and a pacer asking 40 more: the wait is
            // max(31, 45) = 45 ms after t0.
            const uint32_t wait = std::max<uint32_t>(m_delay + 1u, (now - t0) + pacer.WaitAfter(t0, now));
            do {
                // Messages are pumped while waiting, so input can switch Manual on or call Stop in
                // the middle of a wait.
                if (gui)
                    gui->ProcessMessages();
            } while (Ticks() - t0 < wait && m_running && !m_manual && !m_stopping);
        }
    } while (!done && m_running && !m_manual && !m_stopping);
    // A handler of the last frame may have stopped the transition already.
    if (done && m_running)
        Finish();
}

void TransitionClock::AdvanceFrame()
{
    const int32_t progress = m_progress, step = m_step;
    if (m_reverse)
        SetProgress(progress < step ? 0 : progress - step);
    else
        SetProgress(progress + step);
}

void TransitionClock::ThreadEnded(TAnimateThread* thread)
{
    // Only the current worker is parked for a later join. A stale thread pointer changes nothing
    // here.
    if (m_animateThread.get() == thread) {
        m_endedThreads.push_back(std::move(m_animateThread));
        m_animateThread.reset();
    }
    // The loop may have ended on a Manual that was switched on and off again before this
    // handler ran: the transition then goes on instead of ending half-way.
    if (m_running && !m_stopping && !m_shutDown && !m_manual && !AtEnd() && !thread->Terminated()) {
        Run();
        return;
    }
    Finish();
}

void TransitionClock::Finish()
{
    if (m_animateThread) {
        m_endedThreads.push_back(std::move(m_animateThread));
        m_animateThread.reset();
    }
    // With Manual on and no Stop in progress, the transition stays running for the owner to drive.
    if (!m_stopping && m_manual)
        return;
    m_running = false;
    m_listener.TransitionEnded(!m_stopping);
}

void TransitionClock::Stop()
{
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    try {
        if (m_animateThread) {
            std::shared_ptr<TAnimateThread> thread = m_animateThread;
            thread->Terminate();
            WaitForThread(thread);
        } else {
            Finish();
        }
    } catch (...) {
        // Resetting the flag keeps a failed wait or Finish from making every later Stop return
        // early.
        m_stopping = false;
        throw;
    }
    m_stopping = false;
}

void TransitionClock::Shutdown()
{
    m_shutDown = true;
    if (m_animateThread) {
        std::shared_ptr<TAnimateThread> thread = m_animateThread;
        thread->Terminate();
        WaitForThread(thread);
    }
    JoinFinishedThreads(true);
}

void TransitionClock::WaitForThread(const std::shared_ptr<TAnimateThread>& thread)
{
    platform::GuiThread* gui = platform::Services().gui;
    while (!thread->Finished()) {
        if (gui)
            gui->ServeWorkerCalls();
        // The thread is waited on in 1 ms slices, serving its pending GUI calls between them so it
        // can reach its end.
        thread->WaitFinished(1);
    }
    thread->Join();
    std::erase(m_endedThreads, thread);
}

void TransitionClock::JoinFinishedThreads(bool all)
{
    // The loop runs over a copy, because WaitForThread erases entries from m_endedThreads.
    auto ended = m_endedThreads;
    for (const auto& thread : ended)
        if (all || thread->Finished())
            WaitForThread(thread);
}
