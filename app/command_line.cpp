/*
 * Turns the saver's arguments into the shared run-mode globals (RunMode, HostWindow,
 * PreviousForegroundWindow, EmbedWindow). It also answers two questions about the same arguments
 * that come before the window is made: the help or version text, and how much X11 the mode needs.
 * X11RequirementOf repeats ParseCommandLine's branching without setting anything, so the two must
 * change together. main asks X11RequirementOf while choosing the display, and StartEntry calls
 * ParseCommandLine afterwards.
 */
#include "app/command_line.h"

#include <cstdlib>

#include "base/ascii.h"
#include "config/run_mode.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "screens/xscreensaver_window.h"

#ifndef IMAGESAVER_VERSION
#define IMAGESAVER_VERSION "unknown"
#endif

namespace {

// 0 when no platform::Desktop is installed, so the show later has no window to give focus back to.
uint64_t CurrentForegroundWindow()
{
    platform::Desktop* desktop = platform::Services().desktop;
    return desktop ? desktop->ActiveWindow() : 0;
}

}  // namespace

void ReadHostWindow(const std::vector<std::string>& args)
{
    // A missing second argument gives 0, which StartEntry takes for /a as no window; the id is
    // narrowed to int32_t.
    HostWindow = args.size() >= 2 ? static_cast<int32_t>(ParseWindowId(args[1])) : 0;
}

std::string InformationRequested(const std::vector<std::string>& args)
{
    if (args.empty())
        return {};
    // Only the first argument is looked at: "/s --version" is a show, not a version request.
    if (args[0] == "--version")
        return "imagesaver " IMAGESAVER_VERSION "\n";
    if (args[0] != "--help" && args[0] != "-h")
        return {};
    return "usage: <saver> [/s | /c | /p <window id> | /a <window id> | -window-id <window id>]\n"
           "  /s                    the show, full screen (any other first argument, -root included)\n"
           "  /c, no argument       the settings dialog\n"
           "  /p <window id>        the show in miniature inside that X11 window\n"
           "  /a <window id>        change the saver password\n"
           "  -window-id <id>       the show inside that X11 window (as XSCREENSAVER_WINDOW does)\n"
           "  --help, -h            this text\n"
           "  --version             the program's version\n"
           "The saver reads its settings from the path it was started under plus \".002\".\n";
}

void ParseCommandLine(const std::vector<std::string>& args)
{
    // Defaults first, so nothing from an earlier call survives; RunMode 1 stays for an empty
    // command line.
    RunMode = 1;
    HostWindow = 0;
    PreviousForegroundWindow = 0;
    EmbedWindow = 0;
    if (!args.empty() && (args[0] == "-window-id" || args[0] == "--window-id")) {
        RunMode = 3;
        // -window-id without an id gives EmbedWindow 0, which StartEntry treats as a show of its
        // own, under the instance lock.
        EmbedWindow = args.size() >= 2 ? ParseWindowId(args[1]) : 0;
        return;
    }
    // A first argument of one character (or none) leaves no letter after the switch
    // character: the settings dialog, as with no argument.
    if (args.empty() || args[0].size() < 2)
        return;
    // The switch character itself is never checked: "/c", "-c" and "xc:1234" all read as C, and
    // "-root" falls to the show.
    const char letter = UpperAscii(args[0][1]);
    switch (letter) {
    case 'A':
        // /a without a window id keeps RunMode 1, the settings dialog.
        if (args.size() >= 2) {
            RunMode = 5;
            ReadHostWindow(args);
        }
        break;
    case 'C':
        RunMode = 2;
        PreviousForegroundWindow = CurrentForegroundWindow();
        break;
    case 'P':
        // As with /a, /p alone keeps RunMode 1.
        if (args.size() >= 2) {
            RunMode = 4;
            ReadHostWindow(args);
        }
        break;
    default:
        RunMode = 3;
        // A show with no XSCREENSAVER_WINDOW gets EmbedWindow 0 and runs as a show of its own.
        EmbedWindow = XScreenSaverWindowId();
        PreviousForegroundWindow = CurrentForegroundWindow();
        break;
    }
}

X11Requirement X11RequirementOf(const std::vector<std::string>& args)
{
    using platform::X11Need;
    // With no usable id, -window-id asks nothing of X11, matching the show of its own that
    // ParseCommandLine makes of it.
    if (!args.empty() && (args[0] == "-window-id" || args[0] == "--window-id")) {
        if (args.size() >= 2 && ParseWindowId(args[1]) != 0)
            return {X11Need::Prefer, "xscreensaver's window (-window-id)"};
        return {};
    }
    if (args.empty() || args[0].size() < 2)
        return {};
    switch (UpperAscii(args[0][1])) {
    case 'A':
    case 'C': return {};
    // Only /p with a window id requires X11; /p alone becomes the settings dialog and needs none.
    case 'P': return args.size() >= 2 ? X11Requirement{X11Need::Require, "the preview (/p)"} : X11Requirement{};
    default:
        if (XScreenSaverWindowId() != 0)
            return {X11Need::Prefer, "xscreensaver's window (XSCREENSAVER_WINDOW)"};
        return {};
    }
}
