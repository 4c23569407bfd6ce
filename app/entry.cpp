#include "app/entry.h"

#include "app/command_line.h"
#include "config/run_mode.h"
#include "config/settings.h"
#include "platform/instance_lock.h"
#include "platform/password.h"
#include "platform/services.h"

int32_t ChangeSaverPassword()
{
    int32_t result = -1;
    try {
        if (platform::PasswordProvider* passwords = platform::Services().passwords)
            result = passwords->ChangePassword(static_cast<uint32_t>(HostWindow));
    } catch (...) {
        result = -1;
    }
    return result;
}

EntryOutcome StartEntry(const std::vector<std::string>& args)
{
    ParseCommandLine(args);
    // xscreensaver runs one copy per monitor, each in a window of its own: those copies
    // draw side by side. Only shows of their own are kept to one at a time.
    const bool embeddedShow = RunMode == 3 && EmbedWindow != 0;
    if (platform::InstanceLock* lock = platform::Services().instanceLock; lock && !embeddedShow) {
        if (!lock->Acquire(InstanceLockName))
            return EntryOutcome::AlreadyRunning;
    }
    LoadSaverSettings();
    if (RunMode == 5) {
        if (HostWindow == 0)
            return EntryOutcome::NoWindow;
        ChangeSaverPassword();
        return EntryOutcome::PasswordChanged;
    }
    return EntryOutcome::CreateWindow;
}
