#pragma once
// The mirror covers of the monitors beyond the primary one: each shows a scaled live copy
// of what the full-screen window shows, refreshed every 25 ms.
//
// GUI thread only.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/rect.h"
#include "screens/multiscreen_layout.h"

// What the full-screen window shows now; a null image while it shows nothing.
using CoverSource = std::function<QImage()>;

class TMultiScreenForm : public QWidget {
public:
    explicit TMultiScreenForm(CoverSource source);
    // Handler of Timer1: asks for a repaint, which copies the full-screen window's picture.
    void Timer1Timer();

    QTimer Timer1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CoverSource m_source;
};

// One cover per monitor after the first; empty when there are none.
extern std::vector<std::unique_ptr<TMultiScreenForm>> MonitorCovers;

// The monitors as the desktop has them, the primary first.
std::vector<MonitorInfo> Monitors();
// True where the desktop, not the program, places windows (Wayland): a window there goes
// full screen on a monitor's output and cannot span monitors.
bool DesktopPlacesWindows();
// Puts a top-level window (before it is shown) over the monitor at r: at that geometry,
// and full screen when fullScreen is set or the desktop places windows (then on the output
// of the monitor at r).
void PlaceOnMonitor(QWidget& window, const TRect& r, bool fullScreen);
// Makes a cover over each rectangle, topmost, copying from source; nothing when covers
// exist already.
void ShowMonitorCovers(const std::vector<TRect>& monitors, CoverSource source);
void FreeMonitorCovers();
