/*
 * Checks whether a compositor accepts connections on the Wayland socket by connecting and closing
 * at once. The path comes from the display name and the runtime folder.
 */
#include "platform/linux/wayland_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace platform::linux_impl {

std::string WaylandSocketPath(const std::string& waylandDisplay, const std::string& runtimeDir)
{
    if (waylandDisplay.empty())
        return {};
    if (waylandDisplay.front() == '/')
        return waylandDisplay;
    if (runtimeDir.empty())
        return {};
    // For example, "wayland-0" with "/run/user/1000" gives "/run/user/1000/wayland-0".
    return runtimeDir + "/" + waylandDisplay;
}

bool WaylandSocketAccepts(const std::string& waylandDisplay, const std::string& runtimeDir)
{
    const std::string path = WaylandSocketPath(waylandDisplay, runtimeDir);
    sockaddr_un address{};
    // sun_path must also hold the terminating NUL, so a path exactly as long as sun_path is
    // rejected.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // The connection only shows that someone listens, so it is closed at once.
    close(fd);
    return accepted;
}

}  // namespace platform::linux_impl
