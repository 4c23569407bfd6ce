#pragma once
// The notice to the system that a saver runs. Stands in for
// SystemParametersInfo(SPI_SETSCREENSAVERRUNNING).

// Tells the system that a saver runs (ending false) or has ended (ending true), and with
// changeCursor hides or shows the cursor to match. On X11 the server's own screen saver
// and its power saving (DPMS) are suspended while the show runs and resumed after; the
// server resumes them by itself should the process end without saying so. With a host
// window the system is only ever told that the saver has ended.
//
// GUI thread only, once the QGuiApplication exists; without an X11 display only the
// cursor changes.
void SetSaverRunning(bool ending, bool changeCursor);
