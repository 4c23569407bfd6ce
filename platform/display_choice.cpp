/*
 * Decides which display platform Qt is told to use, from plain environment values and probes
 * handed in, and returns the kind, Qt's platform name, or a one-line problem. ChooseDisplay first
 * wraps each probe so that it is asked at most once. It then either walks the QT_QPA_PLATFORM
 * entries through ChooseNamed, or picks between Wayland and X11 by the run mode's X11 need.
 * WaylandProblem and X11Problem return an empty string when their display can be used, else the
 * reason, so the same helpers both decide and phrase the final message. Because the probes are
 * memoised, building that message after a failure asks the system nothing new.
 */
#include "platform/display_choice.h"

#include <string_view>
#include <vector>

namespace platform {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What stands in the way of Wayland, for the message; empty when Wayland can be used.
std::string WaylandProblem(const DisplayEnvironment& e, const DisplayProbes& p)
{
    // The checks run from cheapest to dearest and stop at the first failure, so the plugin probe
    // is only asked once a compositor has accepted a connection.
    if (e.waylandDisplay.empty())
        return "WAYLAND_DISPLAY is not set";
    if (!p.waylandAccepts())
        return "no compositor accepts a connection on WAYLAND_DISPLAY " + Quoted(e.waylandDisplay);
    if (!p.waylandPlugin())
        return "WAYLAND_DISPLAY " + Quoted(e.waylandDisplay) +
               " needs Qt's Wayland platform plugin, which is not installed (Debian: qt6-wayland)";
    return {};
}

std::string X11Problem(const DisplayEnvironment& e, const DisplayProbes& p)
{
    // With DISPLAY unset the X11 probe is never asked.
    if (e.display.empty())
        return "DISPLAY is not set";
    if (!p.x11Opens())
        return "cannot open display " + Quoted(e.display) + " (DISPLAY)";
    return {};
}

// Splits on ';' and drops empty pieces: "xcb;;wayland;" gives "xcb" and "wayland", and "" gives no
// entries.
std::vector<std::string> Entries(const std::string& list)
{
    std::vector<std::string> entries;
    std::string_view rest(list);
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        if (const std::string_view entry = rest.substr(0, end); !entry.empty())
            entries.emplace_back(entry);
        // When no ';' is left, end is npos, the whole rest was the last entry, and the loop ends.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return entries;
}

// QT_QPA_PLATFORM set: its entries in order (Qt takes the first that loads), each checked
// for the display it needs; a platform without a display (offscreen, vnc) needs none.
DisplayChoice ChooseNamed(const DisplayEnvironment& e, const DisplayProbes& p)
{
    std::string problems;
    for (const std::string& entry : Entries(e.qtPlatform)) {
        DisplayKind kind = DisplayKind::Other;
        std::string problem;
        if (entry.starts_with("xcb")) {
            kind = DisplayKind::X11;
            problem = X11Problem(e, p);
        } else if (entry.starts_with("wayland")) {
            kind = DisplayKind::Wayland;
            // When the mode requires X11, a Wayland entry is refused without probing the
            // compositor at all.
            problem = e.x11 == X11Need::Require ? e.x11Feature + " needs X11" : WaylandProblem(e, p);
        }
        if (problem.empty())
            return DisplayChoice{kind, entry, {}};
        // Reasons pile up in entry order, separated by "; ", so the message lists why each entry
        // failed.
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return DisplayChoice{DisplayKind::None, {},
                         "no display for QT_QPA_PLATFORM " + Quoted(e.qtPlatform) + ": " + problems};
}

// Each probe asked once at most, whatever the message needs afterwards.
std::function<bool()> Once(const std::function<bool()>& probe)
{
    // answer is -1 until the first call, then 1 or 0 for good; an empty probe counts as false.
    return [probe, answer = -1]() mutable {
        if (answer < 0)
            answer = probe && probe() ? 1 : 0;
        return answer == 1;
    };
}

}  // namespace

DisplayChoice ChooseDisplay(const DisplayEnvironment& e, const DisplayProbes& probes)
{
    // Every later check, including those that build the message, goes through these cached probes.
    const DisplayProbes p{Once(probes.waylandAccepts), Once(probes.waylandPlugin), Once(probes.x11Opens)};
    if (!e.qtPlatform.empty())
        return ChooseNamed(e, p);
    const DisplayChoice wayland{DisplayKind::Wayland, "wayland", {}};
    const DisplayChoice x11{DisplayKind::X11, "xcb", {}};
    switch (e.x11) {
    case X11Need::Require:
        if (const std::string problem = X11Problem(e, p); !problem.empty())
            return DisplayChoice{DisplayKind::None, {}, e.x11Feature + " draws inside an X11 window: " + problem};
        return x11;
    case X11Need::Prefer:
        // Prefer takes X11 when it opens, else Wayland; when neither works it falls through to the
        // combined message below.
        if (!e.display.empty() && X11Problem(e, p).empty())
            return x11;
        if (const std::string problem = WaylandProblem(e, p); problem.empty())
            return wayland;
        break;
    case X11Need::None:
        // Wayland first: with Xwayland present, DISPLAY is not even opened.
        if (const std::string problem = WaylandProblem(e, p); problem.empty())
            return wayland;
        if (X11Problem(e, p).empty())
            return x11;
        break;
    }
    // Both helpers run again only to phrase the message; their probes answer from the cache.
    return DisplayChoice{DisplayKind::None, {},
                         "no display to show on: " + WaylandProblem(e, p) + ", and " + X11Problem(e, p)};
}

}  // namespace platform
