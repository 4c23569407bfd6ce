/*
 * Queries and watches other programs' X windows through Qt's own xcb connection, so no second
 * connection is made and events of watched windows arrive among Qt's native events. Replies and
 * error objects come allocated from xcb and are released here with free. Each query returns
 * nothing without an X11 connection, for window id 0, or when the server sends no reply.
 */
#include "platform/x11/host_window.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace platform::x11 {

namespace {

// Qt's own X connection; nullptr on another platform.
xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

std::optional<WindowSize> HostWindowSize(uint32_t window)
{
    xcb_connection_t* connection = XConnection();
    if (!connection || window == 0)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error);
    // An error, such as for a window that no longer exists, leaves the reply null; on success the
    // error stays null and freeing it does nothing.
    std::free(error);
    if (!reply)
        return std::nullopt;
    const WindowSize size{reply->width, reply->height};
    std::free(reply);
    return size;
}

std::optional<WindowPoint> HostWindowCentre(uint32_t window)
{
    xcb_connection_t* connection = XConnection();
    if (!connection || window == 0)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error);
    std::free(error);
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    // Half the size, relative to the window's own origin; translating it to the root gives screen
    // coordinates, so a 300 x 200 window whose origin is at (100, 50) yields (250, 150).
    const auto x = static_cast<int16_t>(geometry->width / 2), y = static_cast<int16_t>(geometry->height / 2);
    std::free(geometry);
    error = nullptr;
    xcb_translate_coordinates_reply_t* moved = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, x, y), &error);
    std::free(error);
    if (!moved)
        return std::nullopt;
    const WindowPoint centre{moved->dst_x, moved->dst_y};
    std::free(moved);
    return centre;
}

void WatchHostWindow(uint32_t window)
{
    if (xcb_connection_t* connection = XConnection()) {
        // Every client keeps its own event mask on a window: this adds ours to the
        // owner's without disturbing it.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
}

HostWindowEvent ReadHostWindowEvent(const void* xcbEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if (!event)
        return {};
    // The top bit marks events sent by another client, so it is masked off to match those as well.
    switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        return {HostWindowEvent::Resized, configure->window, {configure->width, configure->height}};
    }
    case XCB_DESTROY_NOTIFY:
        return {HostWindowEvent::Destroyed, reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window, {}};
    default:
        return {};
    }
}

}  // namespace platform::x11
