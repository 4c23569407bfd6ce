#pragma once
// Qt implementations of the GUI-side platform services: message timers on QTimer and the
// GUI thread's queue on the Qt event loop. Both are created on the GUI thread after the
// QApplication exists.
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gui_thread.h"
#include "platform/timer.h"

class QObject;
class QWidget;

namespace platform::qt {

// Timers of QTimer (precise). GUI thread only. A timer may be destroyed from its own
// OnTimer handler.
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> CreateTimer() override;
};

// RunAndWait posts the call to the Qt event loop and blocks the worker until the GUI
// thread has run it (at once when called on the GUI thread). Calls are also served by
// ProcessMessages and ServeWorkerCalls, so a GUI thread waiting for a worker can let it
// finish.
class QtGuiThread final : public GuiThread {
public:
    QtGuiThread();
    ~QtGuiThread() override;
    void RunAndWait(const std::function<void()>& call) override;
    void ProcessMessages() override;
    void ServeWorkerCalls() override;

private:
    struct Pending {
        const std::function<void()>* call = nullptr;
        bool done = false;
        std::exception_ptr error;
    };
    std::thread::id m_guiThread;
    std::unique_ptr<QObject> m_receiver;  // lives on the GUI thread; target of the posts
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Pending*> m_pending;
};

// Installs one QtTimerFactory, one QtGuiThread and the user's locale (QtLocale) for the
// process into the service set.
// Call on the GUI thread once the QApplication exists.
void InstallQtServices();

// Puts a top-level window into the stay-on-top band (true) or out of it, without moving,
// resizing or activating it.
void SetTopMost(QWidget* window, bool onTop);

}  // namespace platform::qt
