/*
 * Waits with poll on a signalfd and on the idle source's descriptor, and lets the source dispatch
 * Idle and Active to the session before each wait. The signals are blocked and read from the
 * descriptor rather than caught: SIGCHLD reaps the show and tells the session, and any other
 * signal ends the loop once the queue has been drained. However the loop ends, a show that is
 * still running is stopped.
 */
#include "idle/idle_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int BlockedSignalsFd()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signal);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    // SFD_NONBLOCK lets TakeSignals read until the queue is empty without blocking.
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

namespace {

// Reads the signals that came: false once an ending one is among them.
bool TakeSignals(int signals, IdleSession& session, ChildShow& show)
{
    signalfd_siginfo info{};
    bool goOn = true;
    while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGCHLD) {
            if (show.Reap())
                session.ShowEnded();
        } else {
            goOn = false;
        }
    }
    return goOn;
}

}  // namespace

int RunIdleLoop(platform::IdleSource& source, IdleSession& session, ChildShow& show, int signals)
{
    int code = 0;
    try {
        for (;;) {
            source.Dispatch(session);
            pollfd ready[] = {{signals, POLLIN, 0}, {source.Fd(), POLLIN, 0}};
            // EINTR only wakes the wait, and the loop dispatches and polls again.
            if (poll(ready, 2, -1) < 0 && errno != EINTR)
                throw platform::IdleSourceLost("cannot wait");
            if (ready[0].revents && !TakeSignals(signals, session, show))
                break;
        }
    } catch (const platform::IdleSourceLost& lost) {
        std::fprintf(stderr, "imagesaver-idle: %s: %s\n", source.Name().c_str(), lost.what());
        code = 1;
    }
    show.Stop(std::chrono::seconds(5));
    return code;
}
