/*
 * Reads an X11 window id from text or from XSCREENSAVER_WINDOW, keeping only positive ids within
 * 29 bits and giving 0 otherwise.
 */
#include "screens/xscreensaver_window.h"

#include <cstdlib>
#include <optional>

#include "config/profile_integer.h"

uint64_t ParseWindowId(std::string_view text)
{
    const std::optional<int32_t> id = config::StrToInt(text);
    return id && *id > 0 && *id <= 0x1FFFFFFF ? static_cast<uint64_t>(*id) : 0;
}

uint64_t XScreenSaverWindowId()
{
    const char* value = std::getenv("XSCREENSAVER_WINDOW");
    return value ? ParseWindowId(value) : 0;
}
