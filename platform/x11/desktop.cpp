#include "platform/x11/desktop.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <memory>

#include "platform/desktop.h"
#include "platform/services.h"

// After the Qt headers: Xlib's macros (None, KeyPress, ...) would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace platform::x11 {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Without a display (a headless run) there is no active window to keep.
DisplayPtr OpenDisplay() { return DisplayPtr(XOpenDisplay(nullptr)); }

Display* QtDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Suspensions are counted by the server per client: keep ours to one.
bool g_suspended = false;

}  // namespace

uint64_t ActiveWindow()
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

void ActivateWindow(uint64_t window)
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

void InstallX11Desktop()
{
    class X11Desktop final : public platform::Desktop {
        uint64_t ActiveWindow() override { return x11::ActiveWindow(); }
        void ActivateWindow(uint64_t window) override { x11::ActivateWindow(window); }
        void SuspendServerSaver(bool suspend) override { x11::SuspendServerSaver(suspend); }
    };
    // Never destroyed: the window is given back at the very end of main.
    static auto* desktop = new X11Desktop;
    platform::Services().desktop = desktop;
}

}  // namespace platform::x11
