// The desktop's active window, read before the show and given back after it. Stands in
// for GetForegroundWindow / SetForegroundWindow: the window manager's _NET_ACTIVE_WINDOW.
//
// Both run outside the Qt application (the window is read while the command line is
// parsed), so each opens a short connection of its own to the display.
#include <cstdint>
#include <memory>

#include "app/main_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay()
{
    // Without a display (a headless run) there is no active window to keep.
    return DisplayPtr(XOpenDisplay(nullptr));
}

}  // namespace

uint64_t GetForegroundWindowId()
{
    DisplayPtr display = OpenDisplay();
    if (!display)
        return 0;
    const Atom active = XInternAtom(display.get(), "_NET_ACTIVE_WINDOW", True);
    if (active == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    uint64_t window = 0;
    if (XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), active, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            window = *reinterpret_cast<unsigned long*>(data);  // format 32 comes as longs
        XFree(data);
    }
    return window;
}

void SetForegroundWindowId(uint64_t window)
{
    if (window == 0)
        return;
    DisplayPtr display = OpenDisplay();
    if (!display)
        return;
    const Atom active = XInternAtom(display.get(), "_NET_ACTIVE_WINDOW", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = active;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // the request comes from a pager-like tool: honoured at once
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), DefaultRootWindow(display.get()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display.get());
}
