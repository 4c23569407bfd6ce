/*
 * Covers each given monitor rectangle with a frameless, topmost window that repaints itself from a
 * CoverSource every 25 ms, stretching the returned image over the whole window, or showing black
 * for a null image. ShowMonitorCovers makes, places and shows the covers and keeps them in
 * MonitorCovers until FreeMonitorCovers destroys them. Monitors lists the screen geometries with
 * the primary first.
 */
#include "screens/multiscreen_form.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include "platform/qt/qt_services.h"

// Owns every cover: clearing it destroys the windows together with their timers.
std::vector<std::unique_ptr<TMultiScreenForm>> MonitorCovers;

namespace {

constexpr int kCopyIntervalMs = 25;

MonitorInfo InfoOf(const QScreen* screen)
{
    const QRect g = screen->geometry();
    return MonitorInfo{g.left(), g.top(), g.width(), g.height()};
}

}  // namespace

TMultiScreenForm::TMultiScreenForm(CoverSource source) : m_source(std::move(source))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Every paint covers the whole cover with the copied picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setPalette(QPalette(Qt::black));
    Timer1.setInterval(kCopyIntervalMs);
    Timer1.setTimerType(Qt::PreciseTimer);
    // The timer only schedules a repaint; the picture itself is fetched in paintEvent, so a
    // repaint from any other cause also shows the latest picture.
    QObject::connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1.start();
}

void TMultiScreenForm::Timer1Timer()
{
    update();
}

void TMultiScreenForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An empty source function is treated the same as a source showing nothing.
    const QImage shown = m_source ? m_source() : QImage();
    if (shown.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Stretched without smoothing: rows and columns repeated or dropped.
    painter.drawImage(rect(), shown);
}

bool DesktopPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void PlaceOnMonitor(QWidget& window, const TRect& r, bool fullScreen)
{
    // TRect edges are exclusive: Left 1920 and Right 3840 give a width of 1920.
    const QRect wanted(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    // An empty rectangle leaves the window where it was and not full screen.
    if (wanted.isEmpty())
        return;
    if (DesktopPlacesWindows()) {
        // A Wayland window goes full screen on the output its screen names; its position is
        // the compositor's.
        if (QScreen* screen = QGuiApplication::screenAt(wanted.center()))
            window.setScreen(screen);
        fullScreen = true;
    }
    window.setGeometry(wanted);
    if (fullScreen)
        window.setWindowState(window.windowState() | Qt::WindowFullScreen);
}

std::vector<MonitorInfo> Monitors()
{
    std::vector<MonitorInfo> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the list is empty, even if other screens exist.
    if (!primary)
        return monitors;
    monitors.push_back(InfoOf(primary));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            monitors.push_back(InfoOf(screen));
    }
    return monitors;
}

void ShowMonitorCovers(const std::vector<TRect>& monitors, CoverSource source)
{
    // A second call while covers exist adds none, so each monitor gets one cover at most.
    if (monitors.empty() || !MonitorCovers.empty())
        return;
    for (const TRect& r : monitors) {
        // Every cover holds its own copy of the same source function.
        auto cover = std::make_unique<TMultiScreenForm>(source);
        PlaceOnMonitor(*cover, r, false);
        cover->show();
        platform::qt::SetTopMost(cover.get(), true);
        MonitorCovers.push_back(std::move(cover));
    }
}

void FreeMonitorCovers()
{
    MonitorCovers.clear();
}
