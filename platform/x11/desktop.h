#pragma once
// The desktop around a show, on X11. Stands in for GetForegroundWindow /
// SetForegroundWindow (the window manager's _NET_ACTIVE_WINDOW) and for
// SystemParametersInfo(SPI_SETSCREENSAVERRUNNING) (the server's own screen saver and its
// power saving, suspended while the show runs).
#include <cstdint>

namespace platform::x11 {

// The active window, 0 when none is known or there is no display. Opens a short
// connection of its own: it is read while the command line is parsed, before Qt starts.
uint64_t ActiveWindow();
// Asks the window manager to activate the window again (0: nothing).
void ActivateWindow(uint64_t window);

// Suspends (or resumes) the X server's own screen saver and DPMS, through Qt's connection;
// the server resumes them by itself when the process ends. GUI thread, once the
// QGuiApplication exists; nothing without an X11 display.
void SuspendServerSaver(bool suspend);

// Installs the three above in the services as the platform's Desktop.
void InstallX11Desktop();

}  // namespace platform::x11
