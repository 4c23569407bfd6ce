#pragma once
// The saver's show as a child process: `"<saver>" /s`, started with the environment and
// the signal dispositions a shell would give it, reaped when SIGCHLD says so.
#include <sys/types.h>

#include <chrono>
#include <string>

#include "idle/show_launcher.h"

class ChildShow final : public ShowLauncher {
public:
    explicit ChildShow(std::string saver) : m_saver(std::move(saver)) {}
    ~ChildShow() override { Stop(std::chrono::seconds(5)); }

    bool Start() override;
    bool Running() const { return m_pid > 0; }

    // After a SIGCHLD: true when the show has ended (an exit other than 0 is said on stderr).
    bool Reap();
    // Ends a running show: SIGTERM (the show ends as on a key), SIGKILL after the grace time.
    void Stop(std::chrono::milliseconds grace);

private:
    void Report(int status) const;

    std::string m_saver;
    pid_t m_pid = 0;
};
