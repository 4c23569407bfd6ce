/*
 * Runs the saver's show as a single child whose pid is kept in m_pid, 0 when none. Start spawns
 * it, Reap collects it without blocking, and Stop sends SIGTERM, polls Reap every 20 ms for the
 * grace time, then sends SIGKILL and waits. Reap and Stop both clear m_pid, so Running is false
 * once the child has been collected.
 */
#include "idle/child_show.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

bool ChildShow::Start()
{
    if (m_pid > 0)
        return true;
    // The loop blocks the signals it waits for: the show must get them as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The daemon blocks SIGCHLD, SIGTERM, SIGINT and SIGHUP, and a spawned child inherits that
    // mask; these settings give it an empty mask and default dispositions, and the flags below
    // make posix_spawn apply them.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char show[] = "/s";
    char* argv[] = {m_saver.data(), show, nullptr};
    const int error = posix_spawnp(&m_pid, m_saver.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        m_pid = 0;
        std::fprintf(stderr, "imagesaver-idle: cannot start %s: %s\n", m_saver.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

bool ChildShow::Reap()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so Reap never blocks.
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
        return false;
    m_pid = 0;
    Report(status);
    return true;
}

void ChildShow::Stop(std::chrono::milliseconds grace)
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + grace;
    while (!Reap()) {
        if (std::chrono::steady_clock::now() >= until) {
            kill(m_pid, SIGKILL);
            // The blocking wait after SIGKILL collects the child, so no zombie is left.
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildShow::Report(int status) const
{
    // An exit code of 0 and an end by SIGTERM, which Stop sends, are not reported.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "imagesaver-idle: the show of %s ended with exit code %d\n", m_saver.c_str(),
                     WEXITSTATUS(status));
    else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
        std::fprintf(stderr, "imagesaver-idle: the show of %s ended by signal %d\n", m_saver.c_str(), WTERMSIG(status));
}
