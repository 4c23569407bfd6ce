#pragma once
// How this process was started, set once by the entry from the command line.
#include <cstdint>

// The name of the lock every saver of this kind shares, so two never run at once.
inline constexpr const char* InstanceLockName = "quendalscreensaverimage";
// Held by the one show drawing in a foreign window that plays the music: xscreensaver
// starts a copy per monitor, and one music is enough.
inline constexpr const char* MusicLockName = "quendalscreensaverimage-music";

// 1 settings dialog (no argument), 2 settings dialog (/c), 3 show (/s), 4 preview (/p id),
// 5 password change (/a id).
extern int32_t RunMode;
// The window given on the command line for /p and /a (an X11 window id); 0 if none.
extern int32_t HostWindow;
// The active window when the command line was read, for modes 2 and 3; 0 otherwise.
extern uint64_t PreviousForegroundWindow;
// The foreign window the show draws in (xscreensaver's XSCREENSAVER_WINDOW, or
// "-window-id <id>"); 0 when the show opens a full-screen window of its own.
extern uint64_t EmbedWindow;
