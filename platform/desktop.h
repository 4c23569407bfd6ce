#pragma once
// The desktop around a show: the window the user was working in, and the system's own
// screen saver. Stands in for GetForegroundWindow / SetForegroundWindow and for
// SystemParametersInfo(SPI_SETSCREENSAVERRUNNING). platform/x11 implements it for the
// product on X11; with none installed (on Wayland, which has neither) nothing is read or
// changed.
//
// Threading: the GUI thread; ActiveWindow also before the GUI exists, while the command
// line is read.
#include <cstdint>

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;
    // The active window, 0 when none is known.
    virtual uint64_t ActiveWindow() = 0;
    // Activates window again (0: nothing).
    virtual void ActivateWindow(uint64_t window) = 0;
    // Suspends (or resumes) the system's own screen saver and its power saving while a
    // show runs.
    virtual void SuspendServerSaver(bool suspend) = 0;
};

}  // namespace platform
