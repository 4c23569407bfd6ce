#pragma once
// Whether Qt can load a platform plugin, asked before the application exists: Qt aborts
// the process when the platform it is given has no plugin.
#include <string>

namespace platform::qt {

// True when Qt's plugin folders (the installed one, QT_PLUGIN_PATH's) hold the platform
// plugin "libq<name>*.so" ("wayland" finds libqwayland-generic.so and libqwayland-egl.so).
bool PlatformPluginInstalled(const std::string& name);

}  // namespace platform::qt
