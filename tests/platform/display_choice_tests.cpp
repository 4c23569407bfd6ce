/*
 * Checks how platform::ChooseDisplay picks a Qt platform from the environment (QT_QPA_PLATFORM,
 * WAYLAND_DISPLAY, DISPLAY, how much a feature needs X11, and that feature's name) and from three
 * probe callbacks. Desktop fakes those probes and counts how often the Wayland and X ones run. One
 * table covers the sessions that find something to draw on. Another covers those that find
 * nothing, where the single problem message must name every route that was tried. A third test
 * checks that a usable Wayland session never opens the X display.
 */
#include "platform/display_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using platform::DisplayChoice;
using platform::DisplayEnvironment;
using platform::DisplayKind;
using platform::X11Need;

// Argument order follows the DisplayEnvironment fields. By default the feature has no X11 need and
// an empty name, as in the plain-session cases.
DisplayEnvironment Env(std::string qtPlatform, std::string waylandDisplay, std::string display,
                       X11Need x11 = X11Need::None, std::string feature = "")
{
    return DisplayEnvironment{std::move(qtPlatform), std::move(waylandDisplay), std::move(display), x11,
                              std::move(feature)};
}

// A desktop as the probes see it, and which probes were asked how often.
struct Desktop {
    Desktop(bool wayland = false, bool plugin = true, bool x11 = false) : wayland(wayland), plugin(plugin), x11(x11) {}
    bool wayland;  // a compositor accepts on WAYLAND_DISPLAY
    bool plugin;   // Qt's Wayland plugin is installed
    bool x11;      // DISPLAY opens
    // Only the Wayland and X probes are counted; the plugin check is not.
    int waylandAsked = 0, x11Asked = 0;

    // The lambdas capture this, so the Desktop must outlive the ChooseDisplay call that uses them.
    // Each call here passes a Desktop that is still in scope.
    platform::DisplayProbes Probes()
    {
        return {[this] { ++waylandAsked; return wayland; }, [this] { return plugin; },
                [this] { ++x11Asked; return x11; }};
    }
};

TEST(DisplayChoice, ChoosesThePlatformQtCanDrawOn)
{
    struct Case {
        const char* what;
        DisplayEnvironment environment;
        Desktop desktop;
        DisplayKind kind;
        std::string qtPlatform;
    } cases[] = {
        {"X11 session", Env("", "", ":0"), {false, true, true}, DisplayKind::X11, "xcb"},
        {"Wayland without X", Env("", "wayland-1", ""), {true, true, false}, DisplayKind::Wayland, "wayland"},
        {"Wayland with Xwayland", Env("", "wayland-1", ":1"), {true, true, true}, DisplayKind::Wayland, "wayland"},
        {"a dead Wayland socket, a live X", Env("", "wayland-1", ":1"), {false, true, true}, DisplayKind::X11, "xcb"},
        {"Wayland without Qt's plugin, X there", Env("", "wayland-1", ":1"), {true, false, true}, DisplayKind::X11, "xcb"},
        {"QT_QPA_PLATFORM=xcb on Wayland with Xwayland", Env("xcb", "wayland-1", ":1"), {true, true, true},
         DisplayKind::X11, "xcb"},
        {"QT_QPA_PLATFORM=wayland", Env("wayland", "wayland-1", ":1"), {true, true, true}, DisplayKind::Wayland,
         "wayland"},
        {"QT_QPA_PLATFORM list, first unusable", Env("wayland;xcb", "", ":1"), {false, true, true}, DisplayKind::X11,
         "xcb"},
        {"offscreen needs no display", Env("offscreen", "", ""), {}, DisplayKind::Other, "offscreen"},
        {"the preview on Wayland with Xwayland", Env("", "wayland-1", ":1", X11Need::Require, "the preview (/p)"),
         {true, true, true}, DisplayKind::X11, "xcb"},
        {"xscreensaver's window with Xwayland", Env("", "wayland-1", ":1", X11Need::Prefer, "xscreensaver's window"),
         {true, true, true}, DisplayKind::X11, "xcb"},
        {"xscreensaver's window without X", Env("", "wayland-1", "", X11Need::Prefer, "xscreensaver's window"),
         {true, true, false}, DisplayKind::Wayland, "wayland"},
    };
    // The loop takes a non-const reference because Probes() returns lambdas that bump this case's
    // counters.
    for (Case& c : cases) {
        const DisplayChoice choice = platform::ChooseDisplay(c.environment, c.desktop.Probes());
        // The problem text is printed so that a wrong kind shows the reason the chooser gave.
        EXPECT_EQ(choice.kind, c.kind) << c.what << ": " << choice.problem;
        EXPECT_EQ(choice.qtPlatform, c.qtPlatform) << c.what;
        EXPECT_TRUE(choice.problem.empty()) << c.what;
    }
}

// Even with DISPLAY set and openable, a live compositor with the plugin settles the choice after
// one Wayland probe and no X probe.
TEST(DisplayChoice, AWaylandSessionNeverOpensTheXDisplayToLookAtIt)
{
    Desktop desktop{true, true, true};
    platform::ChooseDisplay(Env("", "wayland-1", ":1"), desktop.Probes());
    EXPECT_EQ(desktop.x11Asked, 0);
    EXPECT_EQ(desktop.waylandAsked, 1);
}

TEST(DisplayChoice, NothingToDrawOnIsOneMessageNamingBoth)
{
    struct Case {
        const char* what;
        DisplayEnvironment environment;
        Desktop desktop;
        std::string message;
    } cases[] = {
        {"neither set", Env("", "", ""), {}, "no display to show on: WAYLAND_DISPLAY is not set, and DISPLAY is not set"},
        {"both dead", Env("", "wayland-9", ":9"), {},
         "no display to show on: no compositor accepts a connection on WAYLAND_DISPLAY \"wayland-9\", and cannot "
         "open display \":9\" (DISPLAY)"},
        {"Wayland without the plugin", Env("", "wayland-1", ""), {true, false, false},
         "no display to show on: WAYLAND_DISPLAY \"wayland-1\" needs Qt's Wayland platform plugin, which is not "
         "installed (Debian: qt6-wayland), and DISPLAY is not set"},
        {"QT_QPA_PLATFORM=xcb without X", Env("xcb", "wayland-1", ""), {true, true, false},
         "no display for QT_QPA_PLATFORM \"xcb\": DISPLAY is not set"},
        {"the preview on Wayland without X", Env("", "wayland-1", "", X11Need::Require, "the preview (/p)"),
         {true, true, false}, "the preview (/p) draws inside an X11 window: DISPLAY is not set"},
    };
    for (Case& c : cases) {
        const DisplayChoice choice = platform::ChooseDisplay(c.environment, c.desktop.Probes());
        // Every failure has kind None. The message says why each route failed, for example an
        // unset variable, a dead socket, or the missing plugin.
        EXPECT_EQ(choice.kind, DisplayKind::None) << c.what;
        EXPECT_EQ(choice.problem, c.message) << c.what;
        // However the choice fails, neither probe runs more than once.
        EXPECT_LE(c.desktop.waylandAsked, 1) << c.what;
        EXPECT_LE(c.desktop.x11Asked, 1) << c.what;
    }
}

}  // namespace
