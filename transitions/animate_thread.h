#pragma once
// The worker that paces a threaded transition of the show control. It never draws: each
// frame it asks the GUI thread to run the transition clock's AdvanceFrame and waits for
// it, then sleeps the rest of the frame's Delay, and longer when the display's next
// refresh is further away (transitions/frame_pacer.h). When its loop ends it has the GUI thread
// run the clock's termination handler and finishes.
//
// Created and joined on the GUI thread. The clock joins it only after Finished(), or
// while serving the GUI-thread calls it may still be waiting on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TAnimateThread;

// What the worker drives: the transition clock, seen through the few steps the worker needs.
// AdvanceFrame, DrawEndFrame and ThreadEnded run on the GUI thread (through
// platform::GuiThread::RunAndWait); the others are read by the worker itself and must be
// safe to read from it.
class AnimateTarget {
public:
    // False once the transition is stopping or switched to manual stepping.
    virtual bool KeepAnimating() const = 0;
    // The frame's Delay in milliseconds.
    virtual uint32_t FrameDelay() const = 0;
    // The display's refresh period in milliseconds (0: none), read when the worker starts:
    // frames come no faster than one per period.
    virtual double RefreshPeriod() const = 0;
    // True when the progress has reached the end of the run.
    virtual bool AtEnd() const = 0;
    virtual void AdvanceFrame() = 0;
    // Draws the end of the run plainly, after its last frame failed.
    virtual void DrawEndFrame() = 0;
    // The worker's termination handler.
    virtual void ThreadEnded(TAnimateThread* thread) = 0;

protected:
    ~AnimateTarget() = default;
};

class TAnimateThread {
public:
    explicit TAnimateThread(AnimateTarget& control);
    ~TAnimateThread();
    TAnimateThread(const TAnimateThread&) = delete;
    TAnimateThread& operator=(const TAnimateThread&) = delete;

    // Asks the loop to end after the frame under way.
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }
    // True once the body, termination handler included, has run.
    bool Finished() const { return m_finished; }
    // Waits up to ms milliseconds of real time for Finished().
    void WaitFinished(uint32_t ms);
    // Joins the finished thread.
    void Join();

    AnimateTarget& Control;

private:
    void Execute();

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    std::thread m_thread;
};
