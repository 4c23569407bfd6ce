#pragma once
// The show control: shows one picture and animates the change from what it showed before
// to a new picture, frame by frame, through one of the numbered effects of the catalogue.
//
// It is a non-windowed control: it lives in a host window (platform::ControlHost) at
// (Left, Top) with its own Width x Height, is opaque, and is painted by the host calling
// HandlePaint and then copying PaintBuffer() to the screen.
//
// It owns four parts and joins them:
// - the viewport (transitions/viewport.h): its place in the host and what to repaint;
// - the transition clock (transitions/transition_clock.h): progress, step and pace,
//   threaded or not;
// - the frame composer (transitions/frame_composer.h): the frame at a progress, and the
//   paint buffer from the frame and the background;
// - the picture preparer (transitions/picture_preparer.h): the next picture, loaded,
//   fitted, composed and padded.
//
// Threads. Every frame, state change and event runs on the GUI thread (the thread that
// created the control); the clock's worker only paces the frames.
//
// Frames. Each frame starts from the old picture, lets the effect add the visible part
// of the new picture, invalidates what changed and has the host repaint it at once.
//
// Motion. Between transitions the picture shown may move (BeginMotion): its owner asks
// for frames on a timer (MotionTick), and each one that differs visibly from the last is
// drawn into the frame from the prepared picture's motion layers. The next transition
// starts from what the screen shows, the last moved frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/rect.h"
#include "platform/control_host.h"
#include "transitions/frame_composer.h"
#include "transitions/motion_path.h"
#include "transitions/picture_holder.h"
#include "transitions/picture_preparer.h"
#include "transitions/show_settings.h"
#include "transitions/transition_clock.h"
#include "transitions/viewport.h"

// The effect number, 0..150; 0 is "no effect".
using TShowStyle = uint8_t;

class TCustomPelmoscreen;

using TNotifyEvent = std::function<void(TCustomPelmoscreen& Sender)>;
// Picture is the new picture, Screen the frame being composed (ScreenBitmap).
using TCustomDrawEvent = std::function<void(TCustomPelmoscreen& Sender, const Bitmap& Picture, Bitmap& Screen)>;

// The control's event handlers; an empty one is not called. None is called while the
// control is being destroyed.
struct TPelmoscreenEvents {
    TNotifyEvent OnChange;    // the picture changed
    TNotifyEvent OnProgress;  // a frame was rendered
    TNotifyEvent OnComplete;  // a transition ran to its end (never after Stop)
    // Draws the frames of style 0 instead of jumping to the end.
    TCustomDrawEvent OnCustomDraw;
    TNotifyEvent OnMouseEnter, OnMouseLeave;
    TCustomDrawEvent OnBeforeNewFrame, OnAfterNewFrame;
};

class TCustomPelmoscreen : private ClockListener {
public:
    // host may be nullptr: the control then composes frames and paint buffers but
    // invalidates and repaints nothing.
    explicit TCustomPelmoscreen(platform::ControlHost* host = nullptr);
    virtual ~TCustomPelmoscreen();
    TCustomPelmoscreen(const TCustomPelmoscreen&) = delete;
    TCustomPelmoscreen& operator=(const TCustomPelmoscreen&) = delete;

    // --- Placement in the host ---
    int32_t Left() const { return m_view.Left(); }
    int32_t Top() const { return m_view.Top(); }
    int32_t Width() const { return m_view.Width(); }
    int32_t Height() const { return m_view.Height(); }
    TRect ClientRect() const { return m_view.ClientRect(); }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void SetWidth(int32_t width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int32_t height) { SetBounds(Left(), Top(), Width(), height); }
    TAlign Align() const { return m_view.Align(); }
    void SetAlign(TAlign align);
    // The host tells the control that its client area changed size (for Align).
    void HostResized();
    // Invalidate the whole control; Update: repaint what is invalid now; Refresh: both.
    void Invalidate() { m_view.Invalidate(); }
    void Update() { m_view.Update(); }
    void Refresh();

    // --- Published properties ---
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    TBackgroundMode BgMode() const { return m_bgMode; }
    void SetBgMode(TBackgroundMode value);
    const PictureHolder& BgPicture() const { return m_bgPicture; }
    void SetBgPicture(const PictureHolder* value) { m_bgPicture.Assign(value); }
    PictureHolder& BgPictureRef() { return m_bgPicture; }
    bool Center() const { return m_center; }
    void SetCenter(bool value);
    uint16_t Delay() const { return m_clock.Delay(); }
    void SetDelay(uint16_t value) { m_clock.SetDelay(value); }
    bool Manual() const { return m_clock.Manual(); }
    void SetManual(bool value) { m_clock.SetManual(value); }
    const PictureHolder& Picture() const { return m_picture; }
    void SetPicture(const PictureHolder* value) { m_picture.Assign(value); }
    // The picture to change to, for assigning a graphic directly (fires OnChange).
    PictureHolder& PictureRef() { return m_picture; }
    bool Reverse() const { return m_clock.Reverse(); }
    void SetReverse(bool value) { m_clock.SetReverse(value); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value);
    bool StretchFine() const { return m_stretchFine; }
    void SetStretchFine(bool value);
    uint16_t Step() const { return m_clock.Step(); }
    void SetStep(uint16_t value) { m_clock.SetStep(value); }
    TShowStyle Style() const { return m_style; }
    void SetStyle(TShowStyle value) { m_style = value; }
    bool Threaded() const { return m_clock.Threaded(); }
    void SetThreaded(bool value) { m_clock.SetThreaded(value); }
    TThreadPriority ThreadPriority() const { return m_clock.ThreadPriority(); }
    void SetThreadPriority(TThreadPriority value) { m_clock.SetThreadPriority(value); }

    TPelmoscreenEvents& Events() { return m_events; }

    // --- The show's settings and the next picture ---
    const TShowSettings& ShowSettings() const { return m_preparer.Settings(); }
    // Takes the colour and the speed at once; the rest counts from the next picture loaded.
    void SetShowSettings(TShowSettings settings);
    // The caption of the next picture prepared.
    const std::string& CaptionText() const { return m_preparer.CaptionText(); }
    void SetCaptionText(std::string text) { m_preparer.SetCaptionText(std::move(text)); }
    // Loads and prepares the next picture; never raises. A picture that cannot be read
    // leaves the one before.
    void LoadPicture(const std::string& fileName) { m_preparer.Load(fileName); }
    // The same from the bytes of a file named fileName (decoded by its extension).
    void LoadPicture(std::span<const uint8_t> data, const std::string& fileName) { m_preparer.Load(data, fileName); }
    // The same with the picture that read gives (read before, in the background); an
    // error read raises leaves the previous picture, as above.
    void LoadPicture(const std::function<imaging::Picture()>& read, const std::string& fileName)
    {
        m_preparer.Load(read, fileName);
    }
    // The blurred fill made in the background for the next picture (PicturePreparer::SetNextFill).
    void SetNextFill(std::optional<Bitmap> fill) { m_preparer.SetNextFill(std::move(fill)); }
    const PicturePreparer& Preparer() const { return m_preparer; }

    // --- Transitions ---
    uint8_t Progress() const { return m_clock.Progress(); }
    // The frame producer: clamps to 0..100; renders the frame when Running and the value
    // differs.
    void SetProgress(int32_t value) { m_clock.SetProgress(value); }
    bool Running() const { return m_clock.Running(); }
    // Starts a transition from what the control shows to Picture. Raises the error of a
    // failed preparation, or of a failed frame of the unthreaded loop.
    void Start();
    // Ends the running transition where it is; never fires OnComplete.
    void Stop() { m_clock.Stop(); }
    // Forgets the shown frame so that only the background shows.
    void ClearScreen();

    // --- Motion while the picture stands ---
    // Sets the picture shown moving along path over durationMs of the platform's clock,
    // from now. Only a picture prepared with motion and shown whole by a transition run to
    // its end can move: false otherwise, and nothing moves.
    bool BeginMotion(const MotionPath& path, uint32_t durationMs);
    // Draws the moved frame when it differs visibly from the last one drawn, and says in
    // how many milliseconds (at least refreshMs) the next is worth a look; 0 when the
    // motion has ended or there is none.
    uint32_t MotionTick(uint32_t refreshMs);
    // The picture stays where it moved to; Start and ClearScreen end the motion too.
    void StopMotion() { m_motion.reset(); }
    bool Moving() const { return m_motion.has_value(); }

    // The frame (what the control shows), the last composed client image, and where the
    // frame sits in the client area when not stretched.
    const Bitmap& ScreenBitmap() const { return m_screenBitmap; }
    const Bitmap& PaintBuffer() const { return m_paintBuffer; }
    TRect PictureBounds() const { return m_pictureBounds; }
    bool Painting() const { return m_painting; }
    bool Stopping() const { return m_clock.Stopping(); }
    bool Destroying() const { return m_destroying; }
    // The worker of the running threaded transition, if any.
    bool HasAnimateThread() const { return m_clock.HasWorker(); }

    // --- Messages from the host ---
    // The paint request for update (client coordinates): composes PaintBuffer where
    // update needs it. Ignored off the GUI thread and while already painting. The host
    // then copies PaintBuffer (leaving out the show's TransparentModeColor when it asks).
    void HandlePaint(const TRect& update);
    void HandlePaint() { HandlePaint(ClientRect()); }
    void MouseEnter() { Fire(m_events.OnMouseEnter); }
    void MouseLeave() { Fire(m_events.OnMouseLeave); }

private:
    // What the preparer sees of the control.
    struct PreparationView : PreparationHost {
        explicit PreparationView(const TCustomPelmoscreen& control) : control(control) {}
        int32_t ClientWidth() const override { return control.Width(); }
        int32_t ClientHeight() const override { return control.Height(); }
        TColor Color() const override { return control.m_color; }
        platform::TextPainter* Text() const override { return control.m_view.Text(); }
        const TCustomPelmoscreen& control;
    };

    bool OnGuiThread() const { return std::this_thread::get_id() == m_guiThread; }
    // The clock's listener.
    void ProgressMoved(int32_t from) override;
    void DrawEndFrame() override;
    void TransitionEnded(bool completed) override;

    void PrepareTransition();
    void RenderFrame();
    void FreeTransitionBitmaps();
    void InvalidateFrameRect(const TRect& r);
    void SizeToPicture();
    void UpdatePlacement();
    void PictureChanged();
    void BgPictureChanged();
    void Resized();
    void Fire(const TNotifyEvent& event);
    PaintLayout Layout() const;

    std::thread::id m_guiThread;
    Viewport m_view;
    TransitionClock m_clock{*this};
    TColor m_color = clWhite;

    PictureHolder m_picture, m_bgPicture;
    TBackgroundMode m_bgMode = bmTiled;
    bool m_autoSize = true;
    bool m_center = false;
    bool m_stretch = false;
    bool m_stretchFine = false;
    TShowStyle m_style = 101;
    bool m_painting = false;
    bool m_destroying = false;
    TPelmoscreenEvents m_events;

    // The motion layers of the picture the last transition went to, and its motion.
    std::shared_ptr<const MotionLayers> m_shownLayers;
    std::optional<PictureMotion> m_motion;

    Bitmap m_screenBitmap, m_paintBuffer;
    std::unique_ptr<Bitmap> m_oldBitmap, m_newBitmap;
    std::recursive_mutex m_screenLock;  // the frame canvas's lock
    TRect m_pictureBounds{};

    PreparationView m_preparationView{*this};
    PicturePreparer m_preparer{m_picture, m_preparationView};
};

// The control as the slideshow creates it.
class TPelmoscreen : public TCustomPelmoscreen {
public:
    using TCustomPelmoscreen::TCustomPelmoscreen;
};
