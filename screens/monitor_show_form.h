#pragma once
// A show of its own on a monitor beyond the primary one (EveryMonitor): a frameless,
// topmost window over that monitor with a slideshow driver of its own, placed among the
// monitors' shows so that it starts at its own picture. It plays no music and watches no
// input: the full-screen window's application-wide filter sees input on every window,
// and its close takes these windows with it.
//
// GUI thread only.
#include <QShowEvent>
#include <memory>
#include <vector>

#include "graphics/rect.h"
#include "screens/pelmoscreen_widget.h"
#include "screens/picture_sequence.h"
#include "screens/run_pelmoscreen.h"

class TMonitorShowForm : public PelmoscreenWidget {
public:
    explicit TMonitorShowForm(ShowPlace place);
    ~TMonitorShowForm() override;

    // Made when the window is first shown.
    std::unique_ptr<TRunPelmoscreen> SlideShow;
    // Stops the transition and the picture timer, as the full-screen window's close does.
    void StopShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ShowPlace m_place;
};

// A show over each rectangle, added to shows (before it is shown, so the shows made
// before it see it), shown and topmost; monitor i of rects is place index i + 1 of count
// shows, whose drivers tell each other what they show through taken(index, picture,
// comingOnly): whether the others show picture or are about to, or (comingOnly) are about to.
void ShowOnMonitors(std::vector<std::unique_ptr<TMonitorShowForm>>& shows, const std::vector<TRect>& rects,
                    int32_t count, const std::function<bool(int32_t, int32_t, bool)>& taken);
