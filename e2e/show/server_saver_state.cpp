// Tells whether the X server's own screen saver would start while a show runs: sets the
// server's saver to start after 1 s without input, waits 1.5 s, and prints "on" when it
// has started, "off" when it has not (a client suspended it). The server's settings are
// put back before it ends.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(d, &timeout, &interval, &blanking, &exposures);
    XSetScreenSaver(d, 1, 1, DontPreferBlanking, AllowExposures);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info || !XScreenSaverQueryInfo(d, DefaultRootWindow(d), info))
        return 2;
    std::puts(info->state == ScreenSaverOn ? "on" : "off");
    XFree(info);
    XSetScreenSaver(d, timeout, interval, blanking, exposures);
    XForceScreenSaver(d, ScreenSaverReset);
    XCloseDisplay(d);
    return 0;
}
