#pragma once
// The command line of imagesaver-idle: --timeout SECONDS and the saver, or --help, --version.
#include <string>
#include <vector>

struct IdleOptions {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Usage;
    unsigned timeoutSeconds = 0;
    std::string saver;
    std::string error;  // with Action::Usage: what was wrong
};

// Timeouts the idle protocols can carry (milliseconds in 32 bits).
constexpr unsigned kMaxIdleTimeoutSeconds = 4294967;

IdleOptions ParseIdleOptions(const std::vector<std::string>& args);

extern const char* const kIdleUsage;
