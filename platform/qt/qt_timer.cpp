#include <QTimer>

#include "platform/qt/qt_services.h"

namespace platform::qt {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() : m_timer(new QTimer), m_alive(std::make_shared<bool>(true))
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(1000);
        QObject::connect(m_timer, &QTimer::timeout, [this] { Fire(); });
    }

    ~QtTimer() override
    {
        *m_alive = false;
        m_timer->stop();
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        // Destroyed from its own handler: the QTimer is still emitting, so it goes later.
        if (m_firing)
            m_timer->deleteLater();
        else
            delete m_timer;
    }

    void SetInterval(uint32_t ms) override
    {
        m_interval = ms;
        Update(true);
    }
    uint32_t Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        Update(true);
    }
    bool Enabled() const override { return m_enabled; }

private:
    // An interval of 0 never fires, as with the platform's timers; a change restarts the period.
    void Update(bool restart)
    {
        if (m_enabled && m_interval > 0) {
            if (restart || !m_timer->isActive())
                m_timer->start(static_cast<int>(std::min<uint32_t>(m_interval, INT32_MAX)));
        } else {
            m_timer->stop();
        }
    }

    void Fire()
    {
        // The handler may destroy this timer: keep what is needed to notice it.
        std::shared_ptr<bool> alive = m_alive;
        std::function<void()> call = OnTimer;
        m_firing = true;
        if (call)
            call();
        if (*alive)
            m_firing = false;
    }

    QTimer* m_timer;
    std::shared_ptr<bool> m_alive;
    uint32_t m_interval = 1000;
    bool m_enabled = false;
    bool m_firing = false;
};

}  // namespace

std::unique_ptr<Timer> QtTimerFactory::CreateTimer()
{
    return std::make_unique<QtTimer>();
}

}  // namespace platform::qt
