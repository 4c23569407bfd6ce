#include "platform/x11/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace platform::x11 {

std::string DisplayProblem()
{
    // Only the X11 platform needs an X server (the tests use "offscreen").
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && !std::string_view(platform).starts_with("xcb"))
        return {};
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (!failed)
        return {};
    return std::string("cannot open display \"") + (display ? display : "") + "\"" +
           (display && *display ? "" : " (DISPLAY is not set)");
}

}  // namespace platform::x11
