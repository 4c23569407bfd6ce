#pragma once
// The rule of imagesaver-idle: one show per idle period, never two at once. The idle
// source reports Idle and Active; the loop reports the show's end. A show starts when the
// user has become idle and none runs; an idle period that has had its show (or was idle
// while one ran) gets no other, so a show that ends without input (an error, SIGTERM from
// outside) is not started again until the user has come back and left again.
#include "idle/show_launcher.h"
#include "platform/idle_source.h"

class IdleSession final : public platform::IdleEvents {
public:
    explicit IdleSession(ShowLauncher& launcher) : m_launcher(launcher) {}

    void Idle() override;
    void Active() override;
    void ShowEnded() { m_showRunning = false; }

    bool ShowRunning() const { return m_showRunning; }

private:
    ShowLauncher& m_launcher;
    bool m_showRunning = false;
    bool m_periodSpent = false;  // this idle period has had its show, or overlapped one
};
