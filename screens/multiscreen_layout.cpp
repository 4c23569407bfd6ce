#include "screens/multiscreen_layout.h"

#include <cstddef>

namespace {

TRect Bounds(const MonitorInfo& m)
{
    return TRect{m.Left, m.Top, m.Left + m.Width, m.Top + m.Height};
}

}  // namespace

int32_t TotalMonitorWidth(const std::vector<MonitorInfo>& monitors)
{
    int32_t total = 0;
    for (const MonitorInfo& m : monitors)
        total += m.Width;
    return total;
}

ShowLayout ChooseShowLayout(const std::vector<MonitorInfo>& monitors, bool imageSameMonitor, bool everyMonitor)
{
    ShowLayout layout;
    if (monitors.empty())
        return layout;
    const MonitorInfo& primary = monitors.front();
    if (monitors.size() == 1 || imageSameMonitor || everyMonitor) {
        layout.Window = Bounds(primary);
        for (std::size_t i = 1; i < monitors.size(); ++i)
            (everyMonitor ? layout.Shows : layout.Covers).push_back(Bounds(monitors[i]));
        return layout;
    }
    // The span starts at the primary's top-left corner (the origin of the desktop where the
    // primary is the first monitor): monitors left of or above it stay uncovered.
    layout.Window = TRect{primary.Left, primary.Top, primary.Left + TotalMonitorWidth(monitors),
                          primary.Top + primary.Height};
    return layout;
}

int32_t MonitorAt(const std::vector<MonitorInfo>& monitors, int32_t x, int32_t y)
{
    int32_t nearest = -1;
    int64_t nearestDistance = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const MonitorInfo& m = monitors[i];
        // Distance from the point to the monitor's rectangle, 0 inside it.
        const int64_t dx = x < m.Left ? m.Left - x : x >= m.Left + m.Width ? x - (m.Left + m.Width - 1) : 0;
        const int64_t dy = y < m.Top ? m.Top - y : y >= m.Top + m.Height ? y - (m.Top + m.Height - 1) : 0;
        const int64_t distance = dx * dx + dy * dy;
        if (nearest < 0 || distance < nearestDistance) {
            nearest = static_cast<int32_t>(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}
