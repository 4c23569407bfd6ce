#pragma once
// The system's millisecond clock. Stands in for GetTickCount.
//
// Called from any thread. The product reads a monotonic clock; tests install a
// VirtualClock (platform/testing) and move time by hand.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the platform's.
    virtual uint32_t TickCount() = 0;
    // Blocks the calling (worker) thread for ms milliseconds. Stands in for Sleep.
    // A virtual clock advances its time instead of sleeping.
    virtual void Sleep(uint32_t ms) = 0;
};

}  // namespace platform
