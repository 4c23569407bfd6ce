/*
 * Guards a single instance with an exclusive flock on a lock file per name. Each locked descriptor
 * stays open in m_held until the object is destroyed.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

std::string FlockInstanceLock::LockFilePath(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/" + name + ".lock";
    // The uid in the file name keeps users who share /tmp from locking each other out.
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

FlockInstanceLock::~FlockInstanceLock()
{
    for (const auto& [name, fd] : m_held)
        close(fd);
}

bool FlockInstanceLock::Acquire(const std::string& name)
{
    // A second request for a name this object already holds succeeds without opening the file
    // again.
    if (m_held.contains(name))
        return true;
    // O_NOFOLLOW: in a shared /tmp a planted link must not make us create or lock
    // another file.
    int fd = open(LockFilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means that another process holds the lock. Any other failure lets the
        // saver run unguarded, like a file that cannot be opened.
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    m_held.emplace(name, fd);
    return true;
}

}  // namespace platform::linux_impl
