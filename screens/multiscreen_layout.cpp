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

ShowLayout ChooseShowLayout(const std::vector<MonitorInfo>& monitors, bool imageSameMonitor)
{
    ShowLayout layout;
    if (monitors.empty())
        return layout;
    const MonitorInfo& primary = monitors.front();
    if (monitors.size() == 1 || imageSameMonitor) {
        layout.Window = Bounds(primary);
        for (std::size_t i = 1; i < monitors.size(); ++i)
            layout.Covers.push_back(Bounds(monitors[i]));
        return layout;
    }
    // The span starts at the primary's top-left corner (the origin of the desktop where the
    // primary is the first monitor): monitors left of or above it stay uncovered.
    layout.Window = TRect{primary.Left, primary.Top, primary.Left + TotalMonitorWidth(monitors),
                          primary.Top + primary.Height};
    return layout;
}
