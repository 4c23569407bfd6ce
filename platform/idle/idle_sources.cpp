/*
 * Lists every idle source by name and opener, in the order they are tried; the list is built once,
 * on first call.
 */
#include "platform/idle/idle_sources.h"

namespace platform {

const std::vector<IdleSourceKind>& IdleSourceKinds()
{
    static const std::vector<IdleSourceKind> kinds = {
        {"ext-idle-notify-v1 (Wayland)", OpenExtIdleNotify},
        {"org_kde_kwin_idle (Wayland)", OpenKdeIdle},
        {"org.gnome.Mutter.IdleMonitor (GNOME, D-Bus)", OpenMutterIdleMonitor},
        {"MIT-SCREEN-SAVER (X11)", OpenX11ScreenSaver},
    };
    return kinds;
}

}  // namespace platform
