/*
 * Idle starts a show once per period, and Active opens a new period.
 */
#include "idle/idle_session.h"

void IdleSession::Idle()
{
    if (!m_periodSpent && !m_showRunning)
        m_showRunning = m_launcher.Start();
    m_periodSpent = true;
}

void IdleSession::Active()
{
    m_periodSpent = false;
}
