#include "screens/preview_host.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>

#include "platform/x11/host_window.h"

std::optional<QSize> HostWindowSize(uint32_t host)
{
    const std::optional<platform::x11::WindowSize> size = platform::x11::HostWindowSize(host);
    if (!size)
        return std::nullopt;
    return QSize(size->width, size->height);
}

THostWindowFollower::THostWindowFollower(QWidget& form, uint32_t host, QSize size)
    : QObject(&form), m_form(form), m_host(host), m_hostWindow(QWindow::fromWinId(static_cast<WId>(host)))
{
    // The native window must exist before it can be given a parent, and the foreign window's
    // QWindow reports no size of its own: the size comes from the server.
    m_form.winId();
    m_form.windowHandle()->setParent(m_hostWindow);
    m_form.setGeometry(LogicalRect(size));
    platform::x11::WatchHostWindow(m_host);
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    m_poll.start(kPollMs);
}

THostWindowFollower::~THostWindowFollower()
{
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    // Deleting the foreign window's QWindow would delete its child QWindows with it, the
    // form's among them, behind the form's back: take the form's window out first (hidden,
    // so it never shows as a window of its own on the way out).
    if (QWindow* own = m_form.windowHandle(); own && own->parent() == m_hostWindow) {
        own->hide();
        own->setParent(nullptr);
    }
    delete m_hostWindow;
}

bool THostWindowFollower::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    using platform::x11::HostWindowEvent;
    const HostWindowEvent event = platform::x11::ReadHostWindowEvent(message);
    if (event.window == m_host && event.kind == HostWindowEvent::Resized)
        Follow(QSize(event.size.width, event.size.height));
    else if (event.window == m_host && event.kind == HostWindowEvent::Destroyed)
        HostGone();
    return false;  // Qt still sees every event
}

void THostWindowFollower::Poll()
{
    if (const std::optional<QSize> size = HostWindowSize(m_host))
        Follow(*size);
    else
        HostGone();
}

void THostWindowFollower::Follow(QSize size)
{
    if (m_gone || size.isEmpty())
        return;
    if (m_form.geometry() != LogicalRect(size))
        m_form.setGeometry(LogicalRect(size));
}

QRect THostWindowFollower::LogicalRect(QSize deviceSize) const
{
    // The server counts device pixels; Qt places widgets in logical ones. Rounded up, so
    // that the form covers the whole host (the show inside counts device pixels again).
    const qreal ratio = m_form.devicePixelRatioF();
    return QRect(0, 0, static_cast<int>(std::ceil(deviceSize.width() / ratio)),
                 static_cast<int>(std::ceil(deviceSize.height() / ratio)));
}

void THostWindowFollower::HostGone()
{
    if (m_gone)
        return;
    m_gone = true;
    m_poll.stop();
    // The server destroyed our window with its parent, so the teardown that follows asks it
    // to destroy (and perhaps paint) a window it no longer has: those errors mean nothing now.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.warning=false"));
    // quit() would first try to close every window and, with a window embedded in a foreign
    // one, give up; exit() ends the event loop whatever the windows say.
    QCoreApplication::exit(0);
}

bool ShowPreviewInHost(QWidget& form, int32_t host)
{
    if (host == 0) {
        form.show();
        return true;
    }
    const std::optional<QSize> size = host > 0 ? HostWindowSize(static_cast<uint32_t>(host)) : std::nullopt;
    if (!size) {
        std::fprintf(stderr, "imagesaver: no window %d (0x%x) to show the preview in%s\n", host,
                     static_cast<unsigned>(host), QGuiApplication::platformName() == "xcb" ? "" : " (not an X11 display)");
        return false;
    }
    new THostWindowFollower(form, static_cast<uint32_t>(host), *size);
    form.show();
    return true;
}
