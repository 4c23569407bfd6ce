#pragma once
// Running as an xscreensaver hack: xscreensaver makes the window the show is to fill and
// names it in the environment variable XSCREENSAVER_WINDOW. The show then draws inside
// that window, as a child filling it (THostWindowFollower, screens/preview_host.h),
// instead of opening its own.
#include <cstdint>
#include <string_view>

// A window id as the command line, XSCREENSAVER_WINDOW and -window-id give it: an integer
// by the settings' rules (decimal, "0x" or "$" hex) that can name an X11 window (positive,
// 29 bits); 0 for any other text.
uint64_t ParseWindowId(std::string_view text);
// The window id in XSCREENSAVER_WINDOW; 0 when it is unset or not a window id.
uint64_t XScreenSaverWindowId();
