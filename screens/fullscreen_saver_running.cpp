#include "screens/fullscreen_saver_running.h"

#include "config/run_mode.h"
#include "platform/x11/desktop.h"
#include "screens/fullscreen_cursor.h"

void SetSaverRunning(bool ending, bool changeCursor)
{
    if (ending || HostWindow != 0) {
        platform::x11::SuspendServerSaver(false);
        if (changeCursor)
            ShowSaverCursor();
    } else {
        platform::x11::SuspendServerSaver(true);
        if (changeCursor)
            HideSaverCursor();
    }
}
