#pragma once
// The slideshow driver: turns the settings and the picture list into a running show.
//
// It creates one show control filling its window (the ControlHost it is given), hands it
// the show's settings once, and then works on its picture timer: each tick
// chooses the next picture and its caption, has the control load and prepare it, draws a
// transition effect and starts the transition. The next picture is read in the background
// while the current one stays still; a tick that comes before it is read looks again a
// moment later, the window answering input all the while. The timer stays off while a transition
// runs; the control's OnComplete turns it on again, so a picture stays still for
// ImageInterval seconds counted from the end of its transition.
//
// With PairPortraits, the picture after the one chosen is looked at too: when both are
// portraits that fit side by side they show together, the second taken from the order as
// if shown on its own; otherwise the second stays the next picture. With EveryMonitor each
// monitor runs a driver of its own, placed among the others by its ShowPlace.
//
// With Motion on, the picture moves while it stands: when its transition ends the driver
// draws its path from the random generator and has the control move it, asking for each
// frame on its motion timer, never sooner than the screen's refresh; the next transition
// (or the window's close) ends the motion.
//
// The window owns the driver and paints the show control: its paint event calls
// ShowControl->HandlePaint(update) and copies ShowControl->PaintBuffer(); its resize
// calls ShowControl->HostResized(). The window outlives nothing it hosts: destroy the
// driver (which destroys the control and the timer) before the host goes away.
//
// GUI thread only. Timers come from platform::Services().timers, random draws from
// platform::Rng(), so a test can step a whole show on a virtual clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/effect_list.h"
#include "config/saver_setting.h"
#include "platform/control_host.h"
#include "platform/timer.h"
#include "screens/picture_sequence.h"
#include "transitions/frame_pacer.h"
#include "transitions/pelmoscreen.h"
#include "transitions/picture_read_ahead.h"

class TRunPelmoscreen {
public:
    // Owner: the window the show runs in; Preview: true for the live preview (no captions,
    // no background picture, every picture padded to the whole control); Place: where
    // the show stands among the monitors' shows. The timer runs when this returns: the
    // first tick comes 100 ms later. An error while building is swallowed; the driver is
    // then as far as it got.
    TRunPelmoscreen(platform::ControlHost& Owner, bool Preview, ShowPlace Place = {});
    ~TRunPelmoscreen();
    TRunPelmoscreen(const TRunPelmoscreen&) = delete;
    TRunPelmoscreen& operator=(const TRunPelmoscreen&) = delete;

    // The window stops the show through these when it closes and restarts the transition
    // when it is shown again.
    std::unique_ptr<TPelmoscreen> ShowControl;
    std::unique_ptr<platform::Timer> PictureTimer;
    std::unique_ptr<platform::Timer> MotionTimer;

    // Handler of PictureTimer.
    void PictureTimerTick();
    // Handler of ShowControl's OnComplete.
    void TransitionComplete(TCustomPelmoscreen& Sender);
    // Handler of MotionTimer.
    void MotionTimerTick();
    // The picture stays where it moved to; the window calls it when it closes.
    void StopMotion();

    const std::string& CurrentFile() const { return m_currentFile; }
    int32_t CurrentIndex() const { return m_currentIndex; }
    // The second portrait shown beside the current picture; -1 and empty when it shows alone.
    int32_t PairedIndex() const { return m_pairedIndex; }
    const std::string& PairedFile() const { return m_pairedFile; }
    // Whether picture i of the list shows now or is about to (another monitor's show avoids it).
    bool Shows(int32_t i) const;
    // Whether picture i is chosen to show next. A partner looked at beside it is not: it
    // shows only if both turn out portraits that fit.
    bool Coming(int32_t i) const;
    bool IsPreview() const { return m_isPreview; }
    bool FirstTick() const { return m_firstTick; }

private:
    void BeginMotion();
    // The screen's refresh period in whole milliseconds (rounded down; 60 Hz when unknown).
    uint32_t RefreshMs() const;
    void NextPicture();
    void StartTransition();
    TShowStyle ChooseEffect() const;
    bool SplashPending() const;
    std::string CaptionOf(const std::string& file) const;
    void UpdateCaption();
    void ChooseUpcoming();

    // The picture the next tick shows: chosen as soon as the transition before it ended
    // (the random order draws then, as no other draw comes between) and read in the
    // background meanwhile. A splash is shown as it is; a picture encrypted when the
    // settings say so. partner: the picture after it, read too to pair two portraits.
    struct Upcoming {
        bool splash = false;
        int32_t index = -1;
        std::string file;
        int32_t partnerIndex = -1;
        std::string partnerFile;
    };
    void LoadUpcoming(const Upcoming& next, bool encrypted);
    void TakePartner(const Upcoming& next);
    std::string ReadKey(const Upcoming& next, bool encrypted) const;

    PictureSequence m_sequence;
    std::optional<Upcoming> m_upcoming;
    PictureReadAhead m_readAhead;
    std::string m_currentFile;
    int32_t m_currentIndex = -1;
    int32_t m_pairedIndex = -1;
    std::string m_pairedFile;
    bool m_isPreview = false;
    bool m_firstTick = true;
    bool m_splashShown = false;  // the last transition went to the splash picture, which stays still
    platform::ControlHost* m_owner = nullptr;
    FramePacer m_motionPacer;
};

// What the show takes from the settings; the preview shows no background picture and
// pads every picture to the whole control.
TShowSettings ShowSettingsOf(const TSaverSetting& settings, bool preview);

// Draws the effect of a transition uniformly from the members 1..150 of the candidate set;
// 0 (no effect) when the set has none.
TShowStyle DrawEffect(const TEffectSet& candidates);
