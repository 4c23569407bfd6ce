#pragma once
// Which display the windows go to, decided before Qt starts (Qt aborts the process when
// its platform cannot connect): the platform Qt is told to use and whether it can draw.
// QT_QPA_PLATFORM, when set, names it; else a Wayland compositor that accepts a connection
// on WAYLAND_DISPLAY, else the X server on DISPLAY. Plain values in, plain values out: the
// probes that touch the system are handed in, and asked only when the choice needs them,
// so that a Wayland session never starts Xwayland just to be looked at.
#include <functional>
#include <string>

namespace platform {

// What a run mode needs of X11.
enum class X11Need {
    None,     // any display: the show, the dialog
    Prefer,   // X11 where there is one (a show inside xscreensaver's X11 window), else any
    Require,  // X11 only (the preview inside another program's X11 window)
};

struct DisplayEnvironment {
    std::string qtPlatform;      // QT_QPA_PLATFORM, "" when unset
    std::string waylandDisplay;  // WAYLAND_DISPLAY, "" when unset
    std::string display;         // DISPLAY, "" when unset
    X11Need x11 = X11Need::None;
    std::string x11Feature;      // what needs X11, for the message ("the preview (/p)")
};

struct DisplayProbes {
    std::function<bool()> waylandAccepts;  // the compositor on WAYLAND_DISPLAY accepts a client
    std::function<bool()> waylandPlugin;   // Qt's Wayland platform plugin is installed
    std::function<bool()> x11Opens;        // the X display opens (the caller keeps it open)
};

enum class DisplayKind { Wayland, X11, Other, None };

struct DisplayChoice {
    DisplayKind kind = DisplayKind::None;
    // The platform to give Qt ("wayland", "xcb", or the QT_QPA_PLATFORM entry chosen);
    // empty when there is none.
    std::string qtPlatform;
    // Empty unless kind is None: the one line telling the user why nothing can be shown.
    std::string problem;
};

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes);

}  // namespace platform
