#pragma once
// A message timer that fires on the GUI thread. Stands in for the VCL TTimer
// (SetTimer / WM_TIMER).
//
// Created, configured and destroyed on the GUI thread only; OnTimer runs there.
// Destroying a timer stops it; a timer never fires after its destruction.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Timer {
public:
    virtual ~Timer() = default;
    // Setting the interval of an enabled timer restarts its period, as the VCL does.
    virtual void SetInterval(uint32_t ms) = 0;
    virtual uint32_t Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;

    std::function<void()> OnTimer;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    // A new timer, disabled, interval 1000 ms (the VCL default).
    virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

}  // namespace platform
