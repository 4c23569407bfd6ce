/*
 * Turns termination signals into a Qt event: the handler writes a byte to a non-blocking pipe, and
 * a QSocketNotifier on the read end runs end on the event loop.
 */
#include "app/termination_signals.h"

#include <fcntl.h>
#include <cerrno>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

// A read end >= 0 makes later calls do nothing.
int g_pipe[2] = {-1, -1};

void OnSignal(int)
{
    // errno is restored because write may change it under the interrupted code.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void EndOnTerminationSignals(std::function<void()> end)
{
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, end = std::move(end)] {
        char bytes[16];
        // Drains every queued byte, since several signals may arrive before the notifier fires.
        while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        notifier->setEnabled(false);  // once is enough: the program is ending
        end();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
