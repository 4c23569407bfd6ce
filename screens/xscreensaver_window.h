#pragma once
// Running as an xscreensaver hack: xscreensaver makes the window the show is to fill and
// names it in the environment variable XSCREENSAVER_WINDOW. The show then draws inside
// that window, as a child filling it (THostWindowFollower, screens/preview_host.h),
// instead of opening its own.
#include <cstdint>
#include <string_view>

// The window id in XSCREENSAVER_WINDOW (decimal or 0x hex); 0 when it is unset or not a
// window id.
uint64_t XScreenSaverWindowId();
// The same rule for a given text.
uint64_t ParseWindowId(std::string_view text);
