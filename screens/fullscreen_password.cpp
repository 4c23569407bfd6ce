/*
 * Decides whether the saver may end: a host window forbids it, while no password protection or no
 * way to check allows it. Otherwise the password provider asks, with the cursor shown for the
 * question when requested.
 */
#include "screens/fullscreen_password.h"

#include <exception>
#include <optional>
#include <string>

#include "config/ini_file.h"
#include "config/run_mode.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "screens/fullscreen_cursor.h"

namespace {

bool PasswordProtected()
{
    platform::Registry* registry = platform::Services().registry;
    if (!registry)
        return false;
    const std::optional<std::string> value = registry->ReadString("Control Panel\\desktop", "ScreenSaveUsePassword");
    if (!value)
        return false;
    // A value that is not a number cannot be read as one: no protection.
    const std::optional<int32_t> number = config::StrToInt(*value);
    return number && *number != 0;
}

}  // namespace

bool VerifySaverPassword(uint64_t window, bool showCursorWhileAsking)
{
    // A preview with a host window is never ended through the password check.
    if (HostWindow != 0)
        return false;
    try {
        if (!PasswordProtected())
            return true;
        platform::PasswordProvider* passwords = platform::Services().passwords;
        if (!passwords)
            return true;
        // Shown for the question, hidden again however it ends.
        struct CursorWhileAsking {
            bool shown;
            // The guard pairs each show with one hide, so the cursor count returns to where it was
            // even when VerifyPassword throws.
            explicit CursorWhileAsking(bool show) : shown(show) { if (shown) ShowSaverCursor(); }
            ~CursorWhileAsking() { if (shown) HideSaverCursor(); }
        } cursor(showCursorWhileAsking);
        return passwords->VerifyPassword(window);
    } catch (const std::exception&) {
        return true;
    }
}
