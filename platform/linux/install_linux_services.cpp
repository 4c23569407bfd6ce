#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

void InstallLinuxServices()
{
    // One of each for the life of the process; never destroyed, so the lock is held to
    // the end and late users at exit still find them.
    static auto* clock = new SteadyClock;
    static auto* lock = new FlockInstanceLock;
    static auto* passwords = new NoPasswordProvider;
    static auto* libraries = new DlopenLibraryLoader;
    static auto* files = new PosixFileOwnership;
    static auto* background = new ThreadBackgroundWork;
    ServiceSet set = Services();
    set.clock = clock;
    set.instanceLock = lock;
    set.passwords = passwords;
    set.libraries = libraries;
    set.files = files;
    set.background = background;
    InstallServices(set);
}

}  // namespace platform::linux_impl
