#pragma once
// Running as an xscreensaver hack: xscreensaver makes the window the show is to fill and
// names it in the environment variable XSCREENSAVER_WINDOW. The show then draws inside
// that window, as a child filling it, instead of opening its own.
//
// GUI thread only, once the QApplication exists.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string_view>

class QWidget;

// The window id in XSCREENSAVER_WINDOW (decimal or 0x hex); 0 when it is unset or not a
// window id.
uint64_t XScreenSaverWindowId();
// The same rule for a given text.
uint64_t ParseWindowId(std::string_view text);

// Makes a top-level widget the child of a foreign X11 window, filling it and following
// its size. When the foreign window goes away onGone runs once. The foreign window may
// belong to another process; nothing is drawn outside it.
class ForeignWindowEmbedding : public QObject {
public:
    // False when there is no X11 connection or the window does not exist; widget is then
    // left as it was.
    bool Embed(QWidget& widget, uint64_t host, std::function<void()> onGone);
    uint64_t Host() const { return m_host; }

private:
    // Reads the host's size from the X server: the foreign QWindow reports 0 x 0.
    bool FollowHost();

    QWidget* m_widget = nullptr;
    uint64_t m_host = 0;
    std::function<void()> m_onGone;
    QTimer m_poll;
};
