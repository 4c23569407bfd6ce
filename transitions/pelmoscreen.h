#pragma once
// The show control: shows one picture and animates the change from what it showed before
// to a new picture, frame by frame, through one of the numbered effects of the catalogue.
//
// It is a non-windowed control: it lives in a host window (platform::ControlHost) at
// (Left, Top) with its own Width x Height, is opaque, and is painted by the host calling
// HandlePaint and then copying PaintBuffer() to the screen.
//
// Threads. Every frame, state change and event runs on the GUI thread (the thread that
// created the control). With Threaded on, a TAnimateThread paces the frames: it never
// draws, but asks the GUI thread to run each frame (platform::GuiThread::RunAndWait),
// waits for it, and sleeps the rest of the frame's Delay. It only reads the flags
// Manual, Stopping, Reverse, Progress and Delay, which are atomic for that reason. Stop
// and the destructor wait for the worker while serving its pending calls, so the two
// threads cannot lock up.
//
// Frames. Each frame starts from the old picture, lets the effect add the visible part
// of the new picture, invalidates what changed and has the host repaint it at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/rect.h"
#include "graphics/region.h"
#include "imaging/decoder.h"
#include "platform/control_host.h"
#include "platform/text_painter.h"
#include "transitions/animate_thread.h"
#include "transitions/picture_holder.h"
#include "transitions/show_settings.h"

// The effect number, 0..150; 0 is "no effect".
using TShowStyle = uint8_t;

enum TBackgroundMode : uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

// Stored and handed to the worker; the standard thread library offers no priorities, so
// the worker runs at the process's normal priority whatever is chosen.
enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The alignments the show is used with: none (Left, Top, Width, Height as set) or the
// whole client area of the host.
enum TAlign : uint8_t { alNone, alClient };

class TCustomPelmoscreen;

using TNotifyEvent = std::function<void(TCustomPelmoscreen& Sender)>;
// Picture is the new picture (NewBitmap), Screen the frame being composed (ScreenBitmap).
using TCustomDrawEvent = std::function<void(TCustomPelmoscreen& Sender, const Bitmap& Picture, Bitmap& Screen)>;

class TCustomPelmoscreen : private AnimateTarget {
public:
    // host may be nullptr: the control then composes frames and paint buffers but
    // invalidates and repaints nothing (the effect renderer of the tools).
    explicit TCustomPelmoscreen(platform::ControlHost* host = nullptr);
    virtual ~TCustomPelmoscreen();
    TCustomPelmoscreen(const TCustomPelmoscreen&) = delete;
    TCustomPelmoscreen& operator=(const TCustomPelmoscreen&) = delete;

    // --- Placement in the host (platform behaviour of a graphic control) ---
    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    TRect ClientRect() const { return TRect{0, 0, m_width, m_height}; }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void SetWidth(int32_t width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(int32_t height) { SetBounds(m_left, m_top, m_width, height); }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    // The host tells the control that its client area changed size (for Align).
    void HostResized();
    // Invalidate the whole control; Update: repaint what is invalid now; Refresh: both.
    void Invalidate();
    void Update();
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
    uint16_t Delay() const { return m_delay; }
    void SetDelay(uint16_t value) { m_delay = value; }
    bool Manual() const { return m_manual; }
    void SetManual(bool value);
    const PictureHolder& Picture() const { return m_picture; }
    void SetPicture(const PictureHolder* value) { m_picture.Assign(value); }
    // The picture to change to, for assigning a graphic directly (fires PictureChanged).
    PictureHolder& PictureRef() { return m_picture; }
    bool Reverse() const { return m_reverse; }
    void SetReverse(bool value) { m_reverse = value; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value);
    bool StretchFine() const { return m_stretchFine; }
    void SetStretchFine(bool value);
    uint16_t Step() const { return m_step; }
    void SetStep(uint16_t value);
    TShowStyle Style() const { return m_style; }
    void SetStyle(TShowStyle value) { m_style = value; }
    bool Threaded() const { return m_threaded; }
    void SetThreaded(bool value) { m_threaded = value; }
    TThreadPriority ThreadPriority() const { return m_threadPriority; }
    void SetThreadPriority(TThreadPriority value) { m_threadPriority = value; }

    TNotifyEvent OnChange, OnProgress, OnComplete;
    TCustomDrawEvent OnCustomDraw;
    TNotifyEvent OnMouseEnter, OnMouseLeave;
    TCustomDrawEvent OnBeforeNewFrame, OnAfterNewFrame;

    // --- Public state and operations ---
    uint8_t Progress() const { return m_progress; }
    // The frame producer: clamps to 100; renders the frame when Running and the value differs.
    void SetProgress(int32_t value);
    bool Running() const { return m_running; }
    // Starts a transition from what the control shows to Picture. Raises the error of a
    // failed preparation, or of a failed frame of the unthreaded loop.
    void Start();
    // Ends the running transition where it is; never fires OnComplete.
    void Stop();
    // Forgets the shown frame so that only the background shows.
    void ClearScreen();
    // Loads and prepares the next picture; never raises.
    void LoadPicture(const std::string& fileName);
    // The same from the bytes of a file named fileName (decoded by its extension).
    void LoadPicture(std::span<const uint8_t> data, const std::string& fileName);
    // The same with the picture that read gives (read before, in the background); an
    // error read raises leaves the previous picture, as above.
    void LoadPicture(const std::function<imaging::Picture()>& read, const std::string& fileName);

    // The frame (what the control shows), the last composed client image, and where the
    // frame sits in the client area when not stretched.
    const Bitmap& ScreenBitmap() const { return m_screenBitmap; }
    const Bitmap& PaintBuffer() const { return m_paintBuffer; }
    TRect PictureBounds() const { return m_pictureBounds; }
    bool Painting() const { return m_painting; }
    bool Stopping() const { return m_stopping; }
    bool Destroying() const { return m_destroying; }
    // The worker of the running threaded transition, if any.
    bool HasAnimateThread() const { return m_animateThread != nullptr; }

    // --- The show's settings, and the state of picture preparation ---
    const TShowSettings& ShowSettings() const { return m_show; }
    // Takes the colour and the speed at once; the rest counts from the next picture loaded.
    void SetShowSettings(TShowSettings settings);
    // The caption of the next picture prepared.
    const std::string& CaptionText() const { return m_captionText; }
    void SetCaptionText(std::string text) { m_captionText = std::move(text); }
    TRect PictureRect{};
    bool PrepareOnLoad = true;
    std::unique_ptr<PictureHolder> PreviousPicture;

    // --- Messages from the host ---
    // The paint request for update (client coordinates): composes PaintBuffer where
    // update needs it. Ignored off the GUI thread and while already painting. The host
    // then copies PaintBuffer (leaving out the show's TransparentModeColor when it asks).
    void HandlePaint(const TRect& update);
    void HandlePaint() { HandlePaint(ClientRect()); }
    void MouseEnter();
    void MouseLeave();

    // --- Inside the control and its thread ---
    void PrepareTransition();
    void Animate();
    void AdvanceFrame() override;
    void RenderFrame();
    // The frame at the end of the run drawn plainly: the new picture whole (the old one
    // when run in reverse), without the effect or the frame handlers.
    void DrawEndFrame() override;
    void FinishTransition();
    void InvalidateFrameRect(TRect r);
    void SizeToPicture();
    void UpdatePlacement();
    static TRect FitRect(const TRect& s, const TRect& b);
    static void TileDraw(Bitmap& canvas, const TRect& r, const imaging::Picture* graphic, const Region* clip = nullptr);
    virtual void Paint(const TRect& update);
    void FitPicture(TImageSize mode);
    void ComposeBackground();
    void ComposeCaption();
    void DrawCaption(Bitmap& canvas);
    void PadPicture();
    void PrepareLoadedPicture();
    // The box the next picture will be fitted into when it is shrunk smoothly; else none.
    imaging::FitBox SmoothFitBox() const;

protected:
    virtual void PictureChanged();
    void BgPictureChanged();
    void Resized();

private:
    bool OnGuiThread() const { return std::this_thread::get_id() == m_guiThread; }
    // The worker's view of the control.
    bool KeepAnimating() const override { return !m_manual && !m_stopping; }
    uint32_t FrameDelay() const override { return m_delay; }
    bool AtEnd() const override { return m_reverse ? m_progress == 0 : m_progress == 100; }
    // The worker's termination handler: forgets the worker, then FinishTransition.
    void ThreadEnded(TAnimateThread* thread) override;
    void FreeTransitionBitmaps();
    void RunUnthreadedLoop();
    void WaitForThread(const std::shared_ptr<TAnimateThread>& thread);
    void JoinFinishedThreads(bool all);
    void Fire(const TNotifyEvent& event);
    Bitmap ControlSizedBitmap() const;
    void AssignPicture(Bitmap bitmap) { m_picture.Assign(std::move(bitmap)); }

    platform::ControlHost* m_host;
    std::thread::id m_guiThread;

    int32_t m_left = 0, m_top = 0, m_width = 100, m_height = 100;
    TAlign m_align = alNone;
    TColor m_color = clWhite;

    PictureHolder m_picture, m_bgPicture;
    TBackgroundMode m_bgMode = bmTiled;
    bool m_autoSize = true;
    bool m_center = false;
    bool m_stretch = false;
    bool m_stretchFine = false;
    bool m_threaded = true;
    TThreadPriority m_threadPriority = tpNormal;
    std::atomic<bool> m_manual{false};
    TShowStyle m_style = 101;
    uint16_t m_step = 4;
    std::atomic<uint16_t> m_delay{30};
    std::atomic<uint8_t> m_progress{0};
    std::atomic<bool> m_reverse{false};
    bool m_running = false;
    bool m_painting = false;
    std::atomic<bool> m_stopping{false};
    bool m_destroying = false;
    bool m_looping = false;  // the unthreaded loop is active

    Bitmap m_screenBitmap, m_paintBuffer;
    std::unique_ptr<Bitmap> m_oldBitmap, m_newBitmap;
    std::recursive_mutex m_screenLock;  // the frame canvas's lock
    TRect m_pictureBounds{};

    TShowSettings m_show;
    std::string m_captionText;

    std::shared_ptr<TAnimateThread> m_animateThread;
    std::vector<std::shared_ptr<TAnimateThread>> m_endedThreads;  // left the loop, to be joined
};

// The control as the slideshow creates it; everything is public already.
class TPelmoscreen : public TCustomPelmoscreen {
public:
    using TCustomPelmoscreen::TCustomPelmoscreen;
};

// Loads fileName by its extension as the show does: what is not a JPEG, GIF or BMP is
// flattened onto color. Raises imaging::DecodeError when the file cannot be read. fit lets
// the decoder give a picture reduced toward that box (see imaging::FitBox).
imaging::Picture LoadShowPicture(const std::string& fileName, TColor color, imaging::FitBox fit = {});
// The same from the bytes of a file named fileName.
imaging::Picture LoadShowPicture(std::span<const uint8_t> data, const std::string& fileName, TColor color,
                                 imaging::FitBox fit = {});
