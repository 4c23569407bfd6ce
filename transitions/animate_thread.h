#pragma once
// The worker that paces a threaded transition of the show control. It never draws: each
// frame it asks the GUI thread to run the control's AdvanceFrame and waits for it, then
// sleeps the rest of the frame's Delay. When its loop ends it has the GUI thread run the
// control's termination handler (FinishTransition) and finishes.
//
// Created and joined on the GUI thread. The control joins it only after Finished(), or
// while serving the GUI-thread calls it may still be waiting on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TCustomPelmoscreen;

class TAnimateThread {
public:
    explicit TAnimateThread(TCustomPelmoscreen& control);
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

    TCustomPelmoscreen& Control;

private:
    void Execute();

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    std::thread m_thread;
};
