#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

bool PosixFileOwnership::CopyOwnership(const std::string& source, const std::string& copy)
{
    struct stat old {};
    if (::stat(source.c_str(), &old) != 0)
        return false;
    // Changing the owner may clear the set-id bits, so the mode goes on afterwards.
    return ::chown(copy.c_str(), old.st_uid, old.st_gid) == 0 && ::chmod(copy.c_str(), old.st_mode & 07777) == 0;
}

}  // namespace platform::linux_impl
