#pragma once
// Linux implementations of the platform services that need no GUI: the steady clock, the
// flock instance lock, the password provider, the dlopen library loader, file ownership
// and background threads. The run-time and the tools install them at start.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/background_work.h"
#include "platform/clock.h"
#include "platform/file_ownership.h"
#include "platform/instance_lock.h"
#include "platform/library.h"
#include "platform/password.h"
#include "platform/services.h"

namespace platform::linux_impl {

// Milliseconds of the monotonic clock. Any thread.
class SteadyClock final : public Clock {
public:
    uint32_t TickCount() override;
    void Sleep(uint32_t ms) override;
};

// flock on "<name>.lock" in $XDG_RUNTIME_DIR, else "/tmp/<name>-<uid>.lock". The kernel
// releases it when the process ends (or when this object is destroyed).
class FlockInstanceLock final : public InstanceLock {
public:
    ~FlockInstanceLock() override;
    // False only when another process holds the lock. When the lock file cannot be opened
    // at all the saver runs unguarded (true), as it would without a named mutex.
    bool Acquire(const std::string& name) override;
    static std::string LockFilePath(const std::string& name);

private:
    std::map<std::string, int> m_held;  // name -> the open, locked file
};

// X11 offers no saver password service: the change reports -1 and the check lets the
// saver end.
class NoPasswordProvider final : public PasswordProvider {
public:
    int32_t ChangePassword(uint64_t ownerWindow) override;
    bool VerifyPassword(uint64_t ownerWindow) override;
};

// dlopen / dlsym / dlclose.
class DlopenLibraryLoader final : public LibraryLoader {
public:
    std::unique_ptr<Library> Load(const std::string& pathOrName) override;
    std::unique_ptr<Library> Load(const std::string& pathOrName, std::string& why) override;
};

// chown and chmod to the source file's owner, group and mode.
class PosixFileOwnership final : public FileOwnership {
public:
    bool CopyOwnership(const std::string& source, const std::string& copy) override;
};

// A thread for each job.
class ThreadBackgroundWork final : public BackgroundWork {
public:
    void Run(std::function<void()> job) override;
    bool Busy() override;

private:
    std::mutex m_mutex;
    int m_running = 0;
};

// The services above, one instance each for the process, merged into the installed set
// (clock, passwords, libraries, instance lock, file ownership, background work); timers,
// the GUI thread and the registry (config/ini_registry.h) stay.
void InstallLinuxServices();

// Blocks of 1 MB and more (pictures, decoders' planes) are given back to the system when
// freed rather than kept in the heap, so that the peak is what lies in memory at once and
// not what ever did. Called first thing at start, before other threads exist.
void ReturnLargeBlocksToSystem();

}  // namespace platform::linux_impl
