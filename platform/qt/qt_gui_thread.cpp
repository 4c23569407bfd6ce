/*
 * Runs calls from worker threads on the GUI thread. RunAndWait puts a Pending record from the
 * worker's own stack on the shared queue and posts a queued call to the receiver, so the Qt event
 * loop runs ServeWorkerCalls. It then waits on the condition variable until that record is marked
 * done. ServeWorkerCalls takes the records in order under the mutex and hands any exception back
 * to the waiting worker.
 */
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include "platform/qt/qt_services.h"
#include "platform/qt/locale_date.h"
#include "platform/services.h"

namespace platform::qt {

QtGuiThread::QtGuiThread() : m_guiThread(std::this_thread::get_id()), m_receiver(std::make_unique<QObject>()) {}

QtGuiThread::~QtGuiThread() = default;

void QtGuiThread::RunAndWait(const std::function<void()>& call)
{
    // On the GUI thread the call runs at once: queuing it would wait for an event loop that this
    // very caller blocks.
    if (std::this_thread::get_id() == m_guiThread) {
        call();
        return;
    }
    Pending pending;
    pending.call = &call;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(&pending);
    }
    QMetaObject::invokeMethod(m_receiver.get(), [this] { ServeWorkerCalls(); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Pending lives on this stack, so the worker must not return before done is set.
    m_done.wait(lock, [&] { return pending.done; });
    if (pending.error)
        std::rethrow_exception(pending.error);
}

void QtGuiThread::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ServeWorkerCalls();
}

void QtGuiThread::ServeWorkerCalls()
{
    for (;;) {
        Pending* pending;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pending.empty())
                return;
            pending = m_pending.front();
            m_pending.pop_front();
        }
        try {
            (*pending->call)();
        } catch (...) {
            // The exception is rethrown in the worker rather than escaping into the event loop.
            pending->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pending->done = true;
        }
        m_done.notify_all();
    }
}

void InstallQtServices()
{
    static auto* timers = new QtTimerFactory;
    static auto* gui = new QtGuiThread;
    static auto* locale = new QtLocale;
    ServiceSet set = Services();
    set.timers = timers;
    set.gui = gui;
    set.locale = locale;
    InstallServices(set);
}

void SetTopMost(QWidget* window, bool onTop)
{
    if (!window)
        return;
    // Through the native window when there is one: changing the QWidget's flags would hide
    // and re-show it.
    if (QWindow* handle = window->windowHandle()) {
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
        return;
    }
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

}  // namespace platform::qt
