#pragma once
// A preview window lives inside a window of another program: the display settings' little
// monitor, given to us as an X11 window id. This file puts a form into that host window and
// keeps it there for the life of the process:
//
//   - the form becomes a child of the host, at its origin and of its size (an X11 child
//     window has no frame or caption, so nothing needs pushing outside the host's area);
//   - the host's size is followed: its ConfigureNotify, and a geometry query on a timer;
//   - the host's destruction ends the process (its DestroyNotify or our own window's,
//     which the server destroys with its parent, and the failing query as a fallback).
//     Nothing else would end it: the preview has no input of its own and would otherwise
//     linger with a dead window.
//
// Qt's own X connection is used throughout (QNativeInterface::QX11Application), so the
// events reach us through a native event filter and no second connection is opened.
// GUI thread only.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <cstdint>
#include <optional>

class QWidget;
class QWindow;

// The size of window `host` as the X server tells it now; nullopt when there is no such
// window or no X11 display (another Qt platform, such as offscreen).
std::optional<QSize> HostWindowSize(uint32_t host);

// Embeds the form in the host window of the given size and follows the host from then on.
// The form owns it (as a QObject child); its end takes the form's window out of the host.
class THostWindowFollower : public QObject, public QAbstractNativeEventFilter {
public:
    THostWindowFollower(QWidget& form, uint32_t host, QSize size);
    ~THostWindowFollower() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // How often the host is asked whether it still exists, in case its events were missed
    // (it was destroyed before we listened, or a server error swallowed them).
    static constexpr int kPollMs = 500;

private:
    void Poll();
    void Follow(QSize size);
    // The form's geometry for a host of that size in device pixels.
    QRect LogicalRect(QSize deviceSize) const;
    void HostGone();

    QWidget& m_form;
    uint32_t m_host;
    QWindow* m_hostWindow;  // Qt's stand-in for the foreign window, owned here
    QTimer m_poll;
    bool m_gone = false;
};

// Makes the preview form the process's window for `host`:
//   host 0: an ordinary top-level window at the form's own size, as when no host was given;
//   a window that exists: the form is embedded in it and follows it (THostWindowFollower);
//   anything else (no such window, no X11 display): a message on stderr and false, so the
//   caller creates no window and the process ends at once.
// Shows the form when it returns true.
bool ShowPreviewInHost(QWidget& form, int32_t host);
