#pragma once
// The program's entry up to the point where a window is needed: the single-instance lock,
// the command line, the settings (loaded in every mode) and the password change.
#include <cstdint>
#include <string>
#include <vector>

#include "config/run_mode.h"


enum class EntryOutcome {
    AlreadyRunning,   // another saver holds the lock: end at once, nothing read
    PasswordChanged,  // /a with a window: the password change ran; end
    NoWindow,         // /a without a usable window: end
    CreateWindow,     // modes 1 to 4: create the mode's window and run the event loop
};

EntryOutcome StartEntry(const std::vector<std::string>& args);

// The system's dialog for changing the saver password, owned by HostWindow; its result,
// or -1 when there is none. Errors are swallowed.
int32_t ChangeSaverPassword();
