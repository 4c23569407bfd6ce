#pragma once
// The GUI thread's message queue as the core sees it. Stands in for
// TThread.Synchronize and Application.ProcessMessages.
#include <functional>

namespace platform {

class GuiThread {
public:
    virtual ~GuiThread() = default;
    // Called from a worker thread: runs call on the GUI thread and returns when it has run.
    // An exception thrown by call is rethrown on the worker.
    virtual void RunAndWait(const std::function<void()>& call) = 0;
    // Called on the GUI thread: handles what is queued (input, paints, timers and
    // pending RunAndWait calls), then returns. Never blocks.
    virtual void ProcessMessages() = 0;
    // Called on the GUI thread while it waits for a worker: serves pending RunAndWait
    // calls only, so a worker blocked in RunAndWait can finish.
    virtual void ServeWorkerCalls() = 0;
};

}  // namespace platform
