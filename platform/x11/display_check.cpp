#include "platform/x11/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace platform::x11 {

DisplayCheck::DisplayCheck()
{
    // Only the X11 platform needs an X server (the tests use "offscreen").
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && !std::string_view(platform).starts_with("xcb"))
        return;
    const char* display = std::getenv("DISPLAY");
    m_connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(m_connection) == 0)
        return;
    m_problem = std::string("cannot open display \"") + (display ? display : "") + "\"" +
                (display && *display ? "" : " (DISPLAY is not set)");
}

DisplayCheck::~DisplayCheck()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

}  // namespace platform::x11
