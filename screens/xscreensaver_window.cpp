#include "screens/xscreensaver_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

namespace {

// How often the host's size is read again; the read also tells when the host is gone.
constexpr int kFollowIntervalMs = 200;

xcb_connection_t* QtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct Geometry {
    bool exists = false;
    int width = 0, height = 0;
};

Geometry HostGeometry(uint64_t host)
{
    Geometry g;
    xcb_connection_t* connection = QtConnection();
    if (!connection)
        return g;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, static_cast<xcb_drawable_t>(host)), &error);
    if (reply) {
        g = Geometry{true, reply->width, reply->height};
        std::free(reply);
    }
    std::free(error);
    return g;
}

}  // namespace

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

bool ForeignWindowEmbedding::Embed(QWidget& widget, uint64_t host, std::function<void()> onGone)
{
    if (!HostGeometry(host).exists)
        return false;
    // The foreign window object lives for the process: destroying it would take the
    // widget's native window with it.
    static QWindow* foreign = nullptr;
    foreign = QWindow::fromWinId(static_cast<WId>(host));
    if (!foreign)
        return false;
    m_widget = &widget;
    m_host = host;
    m_onGone = std::move(onGone);
    widget.winId();
    widget.windowHandle()->setParent(foreign);
    FollowHost();
    m_poll.setInterval(kFollowIntervalMs);
    QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!FollowHost()) {
            m_poll.stop();
            if (m_onGone)
                m_onGone();
        }
    });
    m_poll.start();
    return true;
}

bool ForeignWindowEmbedding::FollowHost()
{
    const Geometry g = HostGeometry(m_host);
    if (!g.exists)
        return false;
    if (m_widget && (m_widget->x() != 0 || m_widget->y() != 0 || m_widget->width() != g.width ||
                     m_widget->height() != g.height))
        m_widget->setGeometry(0, 0, g.width, g.height);
    return true;
}
