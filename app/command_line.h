#pragma once
// The screen-saver command line: /s show, /p <window> preview, /c settings, /a <window>
// password change, nothing at all the settings dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_choice.h"

// Sets RunMode, HostWindow, PreviousForegroundWindow and EmbedWindow from the arguments
// (without the program name). Only the letter after the switch character counts:
// "/c:1234" is "/c". "-window-id <id>" (or "--window-id") is the show drawn inside that
// window; otherwise a show draws inside XSCREENSAVER_WINDOW when that names a window.
void ParseCommandLine(const std::vector<std::string>& args);

// What "--help", "-h" and "--version" print (they open no window and end with 0); empty
// for every other command line.
std::string InformationRequested(const std::vector<std::string>& args);

// HostWindow from the second argument, read as every window id is (ParseWindowId); 0 when
// it is not a window id.
void ReadHostWindow(const std::vector<std::string>& args);

// The desktop's active window (PreviousForegroundWindow) is read from the installed
// platform::Desktop when the command line is parsed for the show and the settings dialog;
// without one it is 0.

// What the run mode of the arguments needs of X11, asked before the display is chosen:
// the preview draws inside another program's X11 window (required); a show for
// xscreensaver (-window-id, XSCREENSAVER_WINDOW) inside xscreensaver's X11 window where
// there is one (preferred). feature names it for a message.
struct X11Requirement {
    platform::X11Need need = platform::X11Need::None;
    std::string feature;
};
X11Requirement X11RequirementOf(const std::vector<std::string>& args);
