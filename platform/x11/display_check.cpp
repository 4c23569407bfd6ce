/*
 * Holds the xcb connection for the object's lifetime; Opened reports whether it connected without
 * error.
 */
#include "platform/x11/display_check.h"

#include <xcb/xcb.h>

namespace platform::x11 {

DisplayCheck::DisplayCheck()
{
    m_connection = xcb_connect(nullptr, nullptr);
    m_opened = xcb_connection_has_error(m_connection) == 0;
}

DisplayCheck::~DisplayCheck()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

}  // namespace platform::x11
