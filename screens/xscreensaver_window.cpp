#include "screens/xscreensaver_window.h"

#include <cstdlib>
#include <string>

uint64_t ParseWindowId(std::string_view text)
{
    const std::string s(text);
    if (s.empty())
        return 0;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(s.c_str(), &end, 0);
    // X11 ids have 29 bits; anything else is not a window.
    if (!end || *end != '\0' || s[0] == '-' || id == 0 || id > 0x1FFFFFFFull)
        return 0;
    return id;
}

uint64_t XScreenSaverWindowId()
{
    const char* value = std::getenv("XSCREENSAVER_WINDOW");
    return value ? ParseWindowId(value) : 0;
}
