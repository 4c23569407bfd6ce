#pragma once
// Whether a Wayland compositor listens where a client would connect: the socket named by
// WAYLAND_DISPLAY (a path, or a name in XDG_RUNTIME_DIR), connected to and closed again.
// A plain socket connection: no protocol is spoken and nothing is started.
#include <string>

namespace platform::linux_impl {

// The socket's path: waylandDisplay itself when absolute, else runtimeDir/waylandDisplay;
// empty when neither leads anywhere (no name, or a relative name without runtime folder).
std::string WaylandSocketPath(const std::string& waylandDisplay, const std::string& runtimeDir);

// True when a connection to that socket is accepted.
bool WaylandSocketAccepts(const std::string& waylandDisplay, const std::string& runtimeDir);

}  // namespace platform::linux_impl
