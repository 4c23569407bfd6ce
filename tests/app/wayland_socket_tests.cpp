/*
 * Checks how a Wayland display name becomes a socket path and whether something listens there.
 * Listener binds a real Unix socket inside a temporary folder, so WaylandSocketAccepts is tried
 * against a live listener, a plain file, nothing at all and an over-long name.
 */
#include "platform/linux/wayland_socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/config/temp_folder.h"

namespace {

using platform::linux_impl::WaylandSocketAccepts;
using platform::linux_impl::WaylandSocketPath;

// A listening Unix socket at path, closed with the object.
class Listener {
public:
    explicit Listener(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zeroed and the copy stops one byte short, so sun_path stays terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(m_fd, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
    }
    ~Listener() { close(m_fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    int m_fd = -1;
};

TEST(WaylandSocket, PathIsTheNameInTheRuntimeFolderOrAnAbsolutePath)
{
    EXPECT_EQ(WaylandSocketPath("wayland-1", "/run/user/1000"), "/run/user/1000/wayland-1");
    EXPECT_EQ(WaylandSocketPath("/tmp/w/wayland-0", "/run/user/1000"), "/tmp/w/wayland-0");
    EXPECT_EQ(WaylandSocketPath("/tmp/w/wayland-0", ""), "/tmp/w/wayland-0");
    // A relative name with no runtime folder, or no name at all, gives an empty path.
    EXPECT_EQ(WaylandSocketPath("wayland-1", ""), "");
    EXPECT_EQ(WaylandSocketPath("", "/run/user/1000"), "");
}

TEST(WaylandSocket, AcceptsOnlyWhereSomeoneListens)
{
    TempFolder runtime;
    const std::string folder = runtime.Path();
    Listener listening(folder + "wayland-1");
    runtime.Write("wayland-2", "not a socket");
    EXPECT_TRUE(WaylandSocketAccepts("wayland-1", folder));
    EXPECT_TRUE(WaylandSocketAccepts(folder + "wayland-1", ""));
    EXPECT_FALSE(WaylandSocketAccepts("wayland-2", folder));  // a file
    EXPECT_FALSE(WaylandSocketAccepts("wayland-3", folder));  // nothing
    EXPECT_FALSE(WaylandSocketAccepts("wayland-1", ""));      // no runtime folder to find it in
    // 200 bytes exceed Linux's 108-byte sun_path, so the path cannot be a socket address.
    EXPECT_FALSE(WaylandSocketAccepts(std::string(200, 'w'), folder));  // longer than a socket path
}

}  // namespace
