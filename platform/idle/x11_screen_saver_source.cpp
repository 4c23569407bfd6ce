// Idle time from the X server's MIT-SCREEN-SAVER extension: the time since the last input
// on any device, asked for on a timer. The X server's own saver switched off (`xset s off`,
// which is how xdg-screensaver holds a plain X11 desktop awake) counts as an inhibitor;
// programs that reset the server's saver (XResetScreenSaver) reset the idle time too.
// The user's return is told by the input itself (XInput 2 raw events, selected only while
// the user is idle): the server also sets its idle time back to 0 when a program ends its
// suspension of the server's saver, as every show does when it ends, and a show ending by
// itself is no return of the user. Where xscreensaver runs it starts the savers itself, so
// this source refuses; and on Xwayland, which counts only the input to X11 programs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/idle/idle_sources.h"
#include "platform/idle/idle_tracker.h"

namespace platform {
namespace {

using Ms = std::chrono::milliseconds;

Ms Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Ms(static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

// xscreensaver marks the root window of a display it watches.
bool XScreenSaverDaemonRuns(Display* display)
{
    const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
    if (version == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), version, 0, 64, False,
                                          AnyPropertyType, &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

class X11ScreenSaverSource final : public IdleSource {
public:
    // xiOpcode: the XInput extension's major opcode, or -1 without XInput 2.
    X11ScreenSaverSource(Display* display, int poller, int timer, int xiOpcode)
        : m_display(display), m_poller(poller), m_timer(timer), m_xiOpcode(xiOpcode)
    {
    }
    ~X11ScreenSaverSource() override
    {
        if (m_info)
            XFree(m_info);
        close(m_timer);
        close(m_poller);
        XCloseDisplay(m_display);
    }

    std::string Name() const override { return "MIT-SCREEN-SAVER (X11)"; }

    void Arm(Ms timeout) override
    {
        m_tracker.emplace(timeout);
        m_info = XScreenSaverAllocInfo();
        if (!m_info)
            throw IdleSourceLost("out of memory");
        Schedule(Ms(0));
    }

    int Fd() const override { return m_poller; }

    void Dispatch(IdleEvents& events) override
    {
        bool input = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            input = input || (event.type == GenericEvent && event.xcookie.extension == m_xiOpcode);
        }
        if (input && m_awaitingInput) {
            WatchInput(false);
            m_tracker->NoteActive();
            Schedule(Ms(0));
            events.Active();
        }
        uint64_t expirations = 0;
        if (!m_tracker || read(m_timer, &expirations, sizeof expirations) != sizeof expirations)
            return;  // not yet due
        if (!XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), m_info))
            throw IdleSourceLost("the X server stopped answering about idle time");
        const IdleTracker::Step step =
            m_tracker->Sample(Now(), Ms(m_info->idle), m_info->state == ScreenSaverDisabled);
        if (step.event == IdleTracker::Event::Idle && m_xiOpcode >= 0) {
            WatchInput(true);  // and no more asking until it comes
        } else {
            Schedule(step.next);
        }
        if (step.event == IdleTracker::Event::Idle)
            events.Idle();
        else if (step.event == IdleTracker::Event::Active)
            events.Active();
    }

private:
    void Schedule(Ms after)
    {
        const int64_t ms = std::max<int64_t>(after.count(), 1);
        itimerspec at{};
        at.it_value.tv_sec = ms / 1000;
        at.it_value.tv_nsec = (ms % 1000) * 1000000;
        timerfd_settime(m_timer, 0, &at, nullptr);
    }

    // Raw input of every device, on or off.
    void WatchInput(bool on)
    {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (on) {
            for (const int type : {XI_RawKeyPress, XI_RawButtonPress, XI_RawMotion, XI_RawTouchBegin})
                XISetMask(bits, type);
        }
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        XFlush(m_display);
        m_awaitingInput = on;
    }

    Display* m_display;
    int m_poller;  // epoll over the timer and the X connection
    int m_timer;
    int m_xiOpcode;
    bool m_awaitingInput = false;
    XScreenSaverInfo* m_info = nullptr;
    std::optional<IdleTracker> m_tracker;
};

// XInput 2's opcode, or -1 when the server lacks it.
int XInput2Opcode(Display* display)
{
    // 2.1 at least: raw events come to the root window even while a program grabs the input
    // (the show does).
    int opcode = -1, event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
        return -1;
    return opcode;
}

}  // namespace

std::unique_ptr<IdleSource> OpenX11ScreenSaver(std::string& why)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "DISPLAY is not set";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        why = std::string("cannot open display \"") + name + "\"";
        return nullptr;
    }
    int opcode = 0, eventBase = 0, errorBase = 0;
    const char* refusal = nullptr;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase))
        refusal = "the X server is Xwayland, whose idle time misses the input to Wayland programs";
    else if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        refusal = "the X server lacks the MIT-SCREEN-SAVER extension";
    else if (XScreenSaverDaemonRuns(display))
        refusal = "xscreensaver runs on this display and starts savers itself: list the saver in ~/.xscreensaver instead";
    const int poller = refusal ? -1 : epoll_create1(EPOLL_CLOEXEC);
    const int timer = refusal ? -1 : timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (refusal || poller < 0 || timer < 0) {
        why = refusal ? refusal : "no timer";
        if (poller >= 0)
            close(poller);
        if (timer >= 0)
            close(timer);
        XCloseDisplay(display);
        return nullptr;
    }
    for (const int watched : {timer, ConnectionNumber(display)}) {
        epoll_event ready{};
        ready.events = EPOLLIN;
        ready.data.fd = watched;
        epoll_ctl(poller, EPOLL_CTL_ADD, watched, &ready);
    }
    return std::make_unique<X11ScreenSaverSource>(display, poller, timer, XInput2Opcode(display));
}

}  // namespace platform
