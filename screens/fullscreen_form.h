#pragma once
// The full-screen show: the main window of /s. It covers the primary monitor (with mirror
// covers on the others, or spanning them), stays on top, hides the cursor, starts the
// music and the slideshow, and watches every input event of the application for the exit
// conditions the saver chose. An exit condition runs the password check, and the window
// closes when it allows; closing stops the music and the show and tells the system the
// saver has ended. On Wayland, where the compositor places windows, the window and each
// cover go full screen on their monitor's output, and no window spans monitors.
//
// Run by xscreensaver (XSCREENSAVER_WINDOW names a window), the show is drawn inside
// xscreensaver's window instead: no covers, no topmost band, no cursor change, no exit
// conditions (xscreensaver ends its hack itself), and the process ends when that window
// goes away, without the close (the music players stop as the program ends).
//
// With EveryMonitor each other monitor gets a show of its own instead of a mirror cover,
// starting at its own picture; xscreensaver's copies, one per monitor, start each at the
// picture of its monitor's place.
//
// GUI thread only.
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/pelmoscreen_widget.h"
#include "screens/fullscreen_exit.h"
#include "screens/monitor_show_form.h"
#include "screens/picture_sequence.h"
#include "screens/run_pelmoscreen.h"

class TFullscreenForm : public PelmoscreenWidget {
public:
    // embedInto: a foreign window to draw the show in (xscreensaver's), or 0 for a window of
    // its own. FormCreate runs here.
    explicit TFullscreenForm(uint64_t embedInto = 0);
    ~TFullscreenForm() override;

    // The slideshow, made at the first show; none before.
    std::unique_ptr<TRunPelmoscreen> SlideShow;
    // EveryMonitor: the shows of the other monitors.
    std::vector<std::unique_ptr<TMonitorShowForm>> MonitorShows;
    // Resets the mouse-move tolerance every 3 s.
    QTimer MouseTimer;

    void FormCreate();
    void FormShow();
    void FormClose();
    // The application-wide input filter; true when the event is eaten.
    bool ApplicationEvents1Message(QObject* receiver, QEvent* event);
    void MouseTimerTimer();
    // The password check, and the close when it allows.
    void TryExit();

    // What the window shows now (its client area), sharing the show's paint buffer: valid
    // until the next paint. Null before the first paint.
    QImage ClientImage() const;
    bool Embedded() const { return m_embedded; }
    // Drawn in a foreign window, the show plays the music only when that window covers a
    // whole monitor (not a settings pane's preview) and no other copy plays it.
    bool EmbeddedShowPlaysMusic() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayOut();
    // Whether a show other than the show-th (0: this window's) shows picture or is about
    // to; comingOnly: whether one is about to.
    bool ShownElsewhere(int32_t show, int32_t picture, bool comingOnly = false) const;

    bool m_embedded = false;  // drawn inside xscreensaver's window
    uint32_t m_host = 0;      // that window
    bool m_coversMine = false;  // the monitor covers copy from this window
    ExitConditions m_conditions;
    bool m_closed = false;  // FormClose has run
    ShowPlace m_place;      // where this window's show stands among the monitors'
};

// The main window of /s, shown.
std::unique_ptr<QWidget> CreateFullscreenForm();
