// Idle time from the X server's MIT-SCREEN-SAVER extension: the time since the last input
// on any device, asked for on a timer. The X server's own saver switched off (`xset s off`,
// which is how xdg-screensaver holds a plain X11 desktop awake) counts as an inhibitor;
// programs that reset the server's saver (XResetScreenSaver) reset the idle time too.
// Where xscreensaver runs it starts the savers itself, so this source refuses.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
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
    X11ScreenSaverSource(Display* display, int timer) : m_display(display), m_timer(timer) {}
    ~X11ScreenSaverSource() override
    {
        if (m_info)
            XFree(m_info);
        close(m_timer);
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

    int Fd() const override { return m_timer; }

    void Dispatch(IdleEvents& events) override
    {
        uint64_t expirations = 0;
        if (!m_tracker || read(m_timer, &expirations, sizeof expirations) != sizeof expirations)
            return;  // not yet due
        if (!XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), m_info))
            throw IdleSourceLost("the X server stopped answering about idle time");
        const IdleTracker::Step step =
            m_tracker->Sample(Now(), Ms(m_info->idle), m_info->state == ScreenSaverDisabled);
        Schedule(step.next);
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

    Display* m_display;
    int m_timer;
    XScreenSaverInfo* m_info = nullptr;
    std::optional<IdleTracker> m_tracker;
};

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
    int eventBase = 0, errorBase = 0;
    const char* refusal = nullptr;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        refusal = "the X server lacks the MIT-SCREEN-SAVER extension";
    else if (XScreenSaverDaemonRuns(display))
        refusal = "xscreensaver runs on this display and starts savers itself: list the saver in ~/.xscreensaver instead";
    const int timer = refusal ? -1 : timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (refusal || timer < 0) {
        why = refusal ? refusal : "no timer";
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11ScreenSaverSource>(display, timer);
}

}  // namespace platform
