#pragma once
// The transition clock: the progress of a transition and its pace. It moves the progress
// by Step every Delay milliseconds on the platform's clock (never more than once per
// refresh of the display), either on a worker thread
// (Threaded; the worker never draws, but has the GUI thread run each frame) or in a loop
// on the GUI thread that keeps the event loop served; or not at all while Manual, when
// the owner sets the progress itself.
//
// Threads. Everything but the worker runs on the GUI thread. The worker reads only
// Manual, Stopping, Reverse, Progress and Delay, which are atomic for that reason. Stop
// and Shutdown wait for the worker while serving its pending calls, so the two threads
// cannot lock up.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "transitions/animate_thread.h"

// Stored and handed to the worker; the standard thread library offers no priorities, so
// the worker runs at the process's normal priority whatever is chosen.
enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// What the clock drives. Called on the GUI thread.
class ClockListener {
public:
    // The progress moved from `from` to the clock's Progress(): the frame there is due.
    virtual void ProgressMoved(int32_t from) = 0;
    // The end of the run drawn plainly, after its last frame failed on the worker.
    virtual void DrawEndFrame() = 0;
    // The transition ended: run to its end (completed) or stopped.
    virtual void TransitionEnded(bool completed) = 0;

protected:
    ~ClockListener() = default;
};

class TransitionClock : private AnimateTarget {
public:
    explicit TransitionClock(ClockListener& listener) : m_listener(listener) {}
    // Shutdown() must have run: the worker refers to the clock.
    ~TransitionClock() = default;
    TransitionClock(const TransitionClock&) = delete;
    TransitionClock& operator=(const TransitionClock&) = delete;

    uint16_t Step() const { return m_step; }
    // Clamped to 1..100.
    void SetStep(uint16_t value);
    uint16_t Delay() const { return m_delay; }
    void SetDelay(uint16_t value) { m_delay = value; }
    bool Manual() const { return m_manual; }
    // Switched off while running, the transition goes on by itself.
    void SetManual(bool value);
    bool Reverse() const { return m_reverse; }
    void SetReverse(bool value) { m_reverse = value; }
    // The display's refresh period in milliseconds: a run started after this paces its
    // frames to it (transitions/frame_pacer.h); 0 paces nothing.
    void SetRefreshPeriod(double ms) { m_refreshPeriod = ms; }
    bool Threaded() const { return m_threaded; }
    void SetThreaded(bool value) { m_threaded = value; }
    TThreadPriority ThreadPriority() const { return m_threadPriority; }
    void SetThreadPriority(TThreadPriority value) { m_threadPriority = value; }

    uint8_t Progress() const { return m_progress; }
    // Clamps to 0..100; when running and the value differs, the listener hears of it.
    void SetProgress(int32_t value);
    // Sets the progress without a frame: the frame shows it already.
    void ProgressShown(int32_t value) { m_progress = static_cast<uint8_t>(value); }
    bool AtEnd() const override { return m_reverse ? m_progress == 0 : m_progress == 100; }

    bool Running() const { return m_running; }
    bool Stopping() const { return m_stopping; }
    bool HasWorker() const { return m_animateThread != nullptr; }

    // A transition begins: running, at its start, not yet moving.
    void Begin();
    // A transition that failed while it began: not running, nothing heard.
    void Abandon() { m_running = false; }
    // Sets the progress moving toward the end: on a new worker, or in the unthreaded loop,
    // which returns at the end and raises the error of a frame that failed.
    void Run();
    // Ends the running transition where it is; the listener hears it as not completed.
    void Stop();
    // Ends the worker for good; the listener hears nothing more.
    void Shutdown();

private:
    // The worker's view.
    bool KeepAnimating() const override { return !m_manual && !m_stopping; }
    uint32_t FrameDelay() const override { return m_delay; }
    double RefreshPeriod() const override { return m_refreshPeriod; }
    void AdvanceFrame() override;
    void DrawEndFrame() override { m_listener.DrawEndFrame(); }
    // The worker's termination handler: forgets the worker, then Finish.
    void ThreadEnded(TAnimateThread* thread) override;

    void Finish();
    void RunUnthreadedLoop();
    void WaitForThread(const std::shared_ptr<TAnimateThread>& thread);
    void JoinFinishedThreads(bool all);

    ClockListener& m_listener;
    bool m_threaded = true;
    TThreadPriority m_threadPriority = tpNormal;
    std::atomic<bool> m_manual{false};
    uint16_t m_step = 4;
    std::atomic<uint16_t> m_delay{30};
    std::atomic<double> m_refreshPeriod{0};
    std::atomic<uint8_t> m_progress{0};
    std::atomic<bool> m_reverse{false};
    bool m_running = false;
    std::atomic<bool> m_stopping{false};
    bool m_shutDown = false;
    bool m_looping = false;  // the unthreaded loop is active

    std::shared_ptr<TAnimateThread> m_animateThread;
    std::vector<std::shared_ptr<TAnimateThread>> m_endedThreads;  // left the loop, to be joined
};
