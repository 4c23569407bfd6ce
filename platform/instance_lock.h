#pragma once
// The single-instance lock shared by every saver of this kind. Stands in for a named mutex.
#include <string>

namespace platform {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock named name; false when another
    // process holds it. The lock is held until the process ends.
    virtual bool Acquire(const std::string& name) = 0;
};

}  // namespace platform
