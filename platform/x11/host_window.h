#pragma once
// Windows of other programs that a show is drawn in: the display settings' preview pane
// and xscreensaver's window, known by their X11 ids. Qt's own X connection is used, so
// their events reach the application's native event filter ("xcb_generic_event_t").
#include <cstdint>
#include <optional>

namespace platform::x11 {

struct WindowSize {
    int32_t width = 0;   // device pixels
    int32_t height = 0;
};

// The window's size as the X server tells it now; nothing when there is no such window
// or no X11 display (another Qt platform, such as offscreen).
std::optional<WindowSize> HostWindowSize(uint32_t window);

struct WindowPoint {
    int32_t x = 0;  // device pixels, from the root window's top-left corner
    int32_t y = 0;
};

// The middle of the window on the screen (which monitor it lies on); nothing when there
// is no such window or no X11 display.
std::optional<WindowPoint> HostWindowCentre(uint32_t window);

// Adds structure events of the window (resizes, destruction) to those this client hears,
// without disturbing its owner's own.
void WatchHostWindow(uint32_t window);

// What a native X event says about a window: nothing, a new size, or its end.
struct HostWindowEvent {
    enum Kind { None, Resized, Destroyed } kind = None;
    uint32_t window = 0;
    WindowSize size;
};
HostWindowEvent ReadHostWindowEvent(const void* xcbEvent);

}  // namespace platform::x11
