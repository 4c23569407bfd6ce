#include "screens/fullscreen_saver_running.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include "config/run_mode.h"
#include "screens/fullscreen_cursor.h"

// After the Qt headers: Xlib's macros (None, KeyPress, ...) would break them.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// Suspensions are counted by the server per client: keep ours to one.
bool g_suspended = false;

Display* QtDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

void SuspendServerSaver(bool suspend)
{
    if (suspend == g_suspended)
        return;
    Display* display = QtDisplay();
    if (!display)
        return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Suspending needs version 1.1 of the screen-saver extension.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) ||
        !XScreenSaverQueryVersion(display, &major, &minor) || (major == 1 && minor < 1))
        return;
    XScreenSaverSuspend(display, suspend ? True : False);
    if (suspend)
        XResetScreenSaver(display);  // ends a blanking the server may have begun
    XFlush(display);
    g_suspended = suspend;
}

}  // namespace

void SetSaverRunning(bool ending, bool changeCursor)
{
    if (ending || HostWindow != 0) {
        SuspendServerSaver(false);
        if (changeCursor)
            ShowSaverCursor();
    } else {
        SuspendServerSaver(true);
        if (changeCursor)
            HideSaverCursor();
    }
}
