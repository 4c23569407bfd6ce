#pragma once
// Where the full-screen show goes when there is more than one monitor: on the primary
// one with a mirror cover on each other monitor, or spanning from the primary's top-left
// corner over monitors placed to its right, or (EveryMonitor) on the primary with a show of
// its own on each other monitor. Free of Qt; the window asks the screens.
#include <vector>

#include "graphics/rect.h"

// One monitor in desktop coordinates. Monitor 0 is the primary one.
struct MonitorInfo {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// The sum of the widths of all monitors.
int32_t TotalMonitorWidth(const std::vector<MonitorInfo>& monitors);

struct ShowLayout {
    TRect Window{};              // the show's window
    std::vector<TRect> Covers;   // one mirror cover per monitor after the first
    std::vector<TRect> Shows;    // or one show of its own per monitor after the first
};

// One monitor, or imageSameMonitor: the primary monitor, with covers over the others.
// Otherwise one window from the primary's top-left corner, TotalMonitorWidth wide and as
// high as the primary.
// everyMonitor, with more than one monitor: the primary monitor, and a show of its own
// on each of the others. No monitors at all: an empty layout.
ShowLayout ChooseShowLayout(const std::vector<MonitorInfo>& monitors, bool imageSameMonitor, bool everyMonitor = false);

// The index of the monitor holding the point; the nearest one's when none holds it
// (a window partly off the screens), -1 for no monitors.
int32_t MonitorAt(const std::vector<MonitorInfo>& monitors, int32_t x, int32_t y);
