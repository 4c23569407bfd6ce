/*
 * Windows for the extra monitors' own slideshows. ShowOnMonitors makes one per rectangle, with a
 * ShowPlace whose callbacks pass its index to the shared taken function, then places, shows and
 * raises it. The first program-made show event builds the driver and hands its control to the
 * window. The destructor detaches that control before freeing the driver.
 */
#include "screens/monitor_show_form.h"

#include <exception>

#include "config/settings.h"
#include "platform/qt/qt_services.h"
#include "screens/multiscreen_form.h"

TMonitorShowForm::TMonitorShowForm(ShowPlace place) : m_place(std::move(place))
{
    setWindowTitle(QString::fromStdString(SaverName));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

TMonitorShowForm::~TMonitorShowForm()
{
    // The show control paints through this window: it goes first.
    SetControl(nullptr);
    SlideShow.reset();
}

void TMonitorShowForm::StopShow()
{
    if (!SlideShow)
        return;
    if (SlideShow->ShowControl)
        SlideShow->ShowControl->Stop();
    if (SlideShow->PictureTimer)
        SlideShow->PictureTimer->SetEnabled(false);
}

void TMonitorShowForm::showEvent(QShowEvent* event)
{
    PelmoscreenWidget::showEvent(event);
    // A show event from the window system, or any after the first, leaves the existing driver
    // alone.
    if (event->spontaneous() || SlideShow)
        return;
    try {
        SlideShow = std::make_unique<TRunPelmoscreen>(*this, false, m_place);
        SetControl(SlideShow->ShowControl.get());
        if (SlideShow->ShowControl)
            SlideShow->ShowControl->Refresh();
    } catch (const std::exception&) {
        // The window stays on its colour; the other monitors show on.
    }
}

void ShowOnMonitors(std::vector<std::unique_ptr<TMonitorShowForm>>& shows, const std::vector<TRect>& rects,
                    int32_t count, const std::function<bool(int32_t, int32_t, bool)>& taken)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        // Place 0 belongs to the full-screen window's show, so rect 0 becomes place 1 of count.
        const auto index = static_cast<int32_t>(i + 1);
        shows.push_back(std::make_unique<TMonitorShowForm>(
            ShowPlace{index, count, [taken, index](int32_t picture) { return taken(index, picture, false); },
                      [taken, index](int32_t picture) { return taken(index, picture, true); }}));
        TMonitorShowForm& show = *shows.back();
        // As a cover is placed: full screen where the desktop places windows.
        PlaceOnMonitor(show, rects[i], false);
        show.show();
        platform::qt::SetTopMost(&show, true);
    }
}
