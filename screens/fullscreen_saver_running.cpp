/*
 * Tells the desktop to suspend or resume its server saver, and moves the cursor count to match;
 * with a host window both follow the ending path.
 */
#include "screens/fullscreen_saver_running.h"

#include "config/run_mode.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "screens/fullscreen_cursor.h"

void SetSaverRunning(bool ending, bool changeCursor)
{
    platform::Desktop* desktop = platform::Services().desktop;
    if (ending || HostWindow != 0) {
        if (desktop)
            desktop->SuspendServerSaver(false);
        if (changeCursor)
            ShowSaverCursor();
    } else {
        if (desktop)
            desktop->SuspendServerSaver(true);
        if (changeCursor)
            HideSaverCursor();
    }
}
