// The show control: its properties, and the joints between its parts. The transition's
// pace lives in transition_clock.cpp, its pixels in frame_composer.cpp, the next picture
// in picture_preparer.cpp and the placement in viewport.cpp.
#include "transitions/pelmoscreen.h"

#include "graphics/draw.h"
#include "graphics/stretch.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "transitions/effect_catalogue.h"
#include "transitions/motion_layers.h"

namespace {

// Reads the tick count of the registered platform clock, or 0 when no clock service is registered;
// in that case every motion stays at its start, because its share of time gone stays 0.
uint32_t Now()
{
    platform::Clock* clock = platform::Services().clock;
    return clock ? clock->TickCount() : 0;
}

}  // namespace

// Records the creating thread as the GUI thread that HandlePaint checks. It also routes each
// picture property's change callback to this control's handlers.
TCustomPelmoscreen::TCustomPelmoscreen(platform::ControlHost* host)
    : m_guiThread(std::this_thread::get_id()), m_view(host)
{
    m_picture.OnChange = [this] { PictureChanged(); };
    m_bgPicture.OnChange = [this] { BgPictureChanged(); };
}

TCustomPelmoscreen::~TCustomPelmoscreen()
{
    // Set first, so that nothing the view's closing or the clock's shutdown sets off (a picture
    // change, TransitionEnded's OnComplete) fires an event.
    m_destroying = true;
    m_view.Close();
    m_clock.Shutdown();
}

// --- Placement ---

void TCustomPelmoscreen::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // The viewport reports whether anything changed, and placement is recomputed only then.
    // SetAlign and HostResized follow the same rule.
    if (m_view.SetBounds(left, top, width, height))
        Resized();
}

void TCustomPelmoscreen::SetAlign(TAlign align)
{
    if (m_view.SetAlign(align))
        Resized();
}

void TCustomPelmoscreen::HostResized()
{
    if (m_view.HostResized())
        Resized();
}

void TCustomPelmoscreen::Refresh()
{
    Invalidate();
    Update();
}

void TCustomPelmoscreen::Resized()
{
    // Nothing is placed without a picture. A repaint is only requested when outside a paint: while
    // HandlePaint runs, m_painting is set and every setter here skips Invalidate.
    if (!m_picture.HasGraphic())
        return;
    UpdatePlacement();
    if (!m_screenBitmap.Empty() && !m_painting)
        Invalidate();
}

void TCustomPelmoscreen::SizeToPicture()
{
    // Only an unaligned control is sized to the picture; an aligned one keeps the size its
    // alignment gives.
    if (m_picture.HasGraphic() && Align() == alNone)
        SetBounds(Left(), Top(), m_picture.Width(), m_picture.Height());
}

void TCustomPelmoscreen::UpdatePlacement()
{
    if (m_screenBitmap.Empty())
        return;
    const int32_t sw = m_screenBitmap.Width(), sh = m_screenBitmap.Height();
    m_pictureBounds = TRect{0, 0, sw, sh};
    // A frame larger than the client area gets negative offsets and is cut evenly.
    if (m_center) {
        // For example, a 400 x 300 client with a 500 x 200 frame gives dx = -50 and dy = 50, so
        // the bounds are (-50, 50, 450, 250). Integer division truncates toward zero, so an odd
        // difference leaves the extra pixel on the right or bottom.
        const int32_t dx = (Width() - sw) / 2, dy = (Height() - sh) / 2;
        m_pictureBounds = TRect{dx, dy, dx + sw, dy + sh};
    }
}

// --- Properties ---

void TCustomPelmoscreen::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    Invalidate();
}

void TCustomPelmoscreen::SetAutoSize(bool value)
{
    if (value == m_autoSize)
        return;
    m_autoSize = value;
    if (value)
        SizeToPicture();
}

void TCustomPelmoscreen::SetBgMode(TBackgroundMode value)
{
    if (value == m_bgMode)
        return;
    m_bgMode = value;
    if (m_bgPicture.HasGraphic() && !m_painting)
        Invalidate();
}

void TCustomPelmoscreen::SetCenter(bool value)
{
    if (value == m_center)
        return;
    m_center = value;
    if (m_picture.HasGraphic()) {
        UpdatePlacement();
        if (!m_screenBitmap.Empty() && !m_painting)
            Invalidate();
    }
}

void TCustomPelmoscreen::SetStretch(bool value)
{
    if (value == m_stretch)
        return;
    m_stretch = value;
    if (!m_screenBitmap.Empty() && !m_painting)
        Invalidate();
}

void TCustomPelmoscreen::SetStretchFine(bool value)
{
    if (value == m_stretchFine)
        return;
    m_stretchFine = value;
    if (!m_screenBitmap.Empty() && !m_painting)
        Invalidate();
}

void TCustomPelmoscreen::SetShowSettings(TShowSettings settings)
{
    // Colour and speed are applied before settings is moved into the preparer, which would leave
    // it empty.
    SetColor(settings.Color);
    if (settings.EffectSpeed) {
        SetStep(settings.EffectSpeed->Step);
        SetDelay(settings.EffectSpeed->Delay);
    }
    m_preparer.SetSettings(std::move(settings));
}

void TCustomPelmoscreen::PictureChanged()
{
    if (m_destroying)
        return;
    if (m_picture.HasGraphic() && m_autoSize)
        SizeToPicture();
    Fire(m_events.OnChange);
}

void TCustomPelmoscreen::BgPictureChanged()
{
    if (m_bgMode != bmNone && !m_painting)
        Invalidate();
}

void TCustomPelmoscreen::Fire(const TNotifyEvent& event)
{
    if (event && !m_destroying)
        event(*this);
}

// --- Transitions ---

void TCustomPelmoscreen::Start()
{
    // A transition that is already running, or a missing picture, makes Start do nothing. Motion
    // stops first, so the moved frame is what the old picture copies. If preparation fails, the
    // bitmaps are freed and the clock is told to abandon before the error reaches the caller.
    if (Running() || !m_picture.HasGraphic())
        return;
    StopMotion();
    m_clock.Begin();
    try {
        PrepareTransition();
        m_clock.SetRefreshPeriod(m_view.RefreshPeriod());
        // In manual mode the clock is not run; frames come only from SetProgress calls.
        if (!Manual())
            m_clock.Run();
    } catch (...) {
        FreeTransitionBitmaps();
        m_clock.Abandon();
        throw;
    }
}

void TCustomPelmoscreen::PrepareTransition()
{
    const int32_t w = m_picture.Width(), h = m_picture.Height();
    // The frame is rebuilt, filled with the colour, only when the picture's size differs. This
    // happens under the lock that RenderFrame, DrawEndFrame, MotionTick and HandlePaint also take.
    if (m_screenBitmap.Width() != w || m_screenBitmap.Height() != h) {
        std::lock_guard lock(m_screenLock);
        m_screenBitmap.SetSize(w, h);
        m_screenBitmap.Fill(m_color);
    }
    UpdatePlacement();

    // The old picture is what the user sees now under the area the new one will take.
    TRect shown = m_pictureBounds;
    // The old picture is copied from the last composed client image, over the rect the frame took
    // there. That rect is the placed bounds, or the stretched rect when stretching. It is scaled
    // to the new picture's w x h, so it includes any moved motion frame.
    if (m_stretch)
        shown = StretchedFrameRect(Layout());
    m_oldBitmap = std::make_unique<Bitmap>(w, h);
    m_oldBitmap->Fill(m_color);
    StretchCopy(*m_oldBitmap, 0, 0, w, h, m_paintBuffer, shown.Left, shown.Top, RectWidth(shown), RectHeight(shown));

    m_newBitmap = std::make_unique<Bitmap>(w, h);
    m_newBitmap->Fill(m_color);
    DrawGraphic(*m_newBitmap, 0, 0, m_picture.Graphic());
    // These layers are the new picture's motion layers; BeginMotion later needs them together with
    // progress 100.
    m_shownLayers = m_preparer.Motion();

    // A reversed transition counts down from 100 to 0.
    SetProgress(Reverse() ? 100 : 0);
}

void TCustomPelmoscreen::ProgressMoved(int32_t from)
{
    // When progress moved back below from, the whole frame is invalidated, because parts of the
    // new picture shown before must give way again.
    if (Progress() < from && !m_painting)
        InvalidateFrameRect(m_screenBitmap.Bounds());
    RenderFrame();
    Fire(m_events.OnProgress);
}

void TCustomPelmoscreen::RenderFrame()
{
    {
        std::lock_guard lock(m_screenLock);
        TransitionFrameHooks hooks;
        const auto hook = [this](const TCustomDrawEvent& event) -> FrameDrawHook {
            if (!event)
                return nullptr;
            // The hook keeps a reference to the event member of m_events, which lives as long as
            // the control.
            return [this, &event](const Bitmap& picture, Bitmap& screen) { event(*this, picture, screen); };
        };
        hooks.BeforeNewFrame = hook(m_events.OnBeforeNewFrame);
        // Only style 0 has no effect rule; its frames are drawn by OnCustomDraw, when set.
        if (m_style == 0)
            hooks.CustomDraw = hook(m_events.OnCustomDraw);
        hooks.AfterNewFrame = hook(m_events.OnAfterNewFrame);
        hooks.JumpedToEnd = [this](int32_t progress) { m_clock.ProgressShown(progress); };
        hooks.InvalidateFrameRect = [this](const TRect& r) { InvalidateFrameRect(r); };
        const TransitionFrameInput input{*m_oldBitmap, *m_newBitmap, m_style == 0 ? nullptr : FindEffectRule(m_style),
                                         Progress(), Step(), Reverse()};
        ComposeTransitionFrame(m_screenBitmap, input, hooks);
    }
    if (!m_painting)
        Update();
}

void TCustomPelmoscreen::DrawEndFrame()
{
    {
        std::lock_guard lock(m_screenLock);
        // At 100 the new picture ends the transition; at any other progress (for example one
        // stopped early) the old one does. Once TransitionEnded has freed the bitmaps, nothing is
        // drawn.
        const Bitmap* end = Progress() == 100 ? m_newBitmap.get() : m_oldBitmap.get();
        if (!end || end->Empty())
            return;
        Draw(m_screenBitmap, 0, 0, *end);
        InvalidateFrameRect(m_screenBitmap.Bounds());
    }
    if (!m_painting)
        Update();
}

void TCustomPelmoscreen::TransitionEnded(bool completed)
{
    // Both bitmaps are freed at every end. OnComplete fires only for a transition that completed.
    FreeTransitionBitmaps();
    if (completed)
        Fire(m_events.OnComplete);
}

void TCustomPelmoscreen::FreeTransitionBitmaps()
{
    m_oldBitmap.reset();
    m_newBitmap.reset();
}

void TCustomPelmoscreen::ClearScreen()
{
    if (Running() || m_screenBitmap.Empty())
        return;
    StopMotion();
    // The clear is skipped, rather than waiting, when the lock cannot be taken at once. The empty
    // frame then makes placement and the motion skip it.
    std::unique_lock lock(m_screenLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    m_screenBitmap = Bitmap();
    Invalidate();
}

// --- Motion ---

bool TCustomPelmoscreen::BeginMotion(const MotionPath& path, uint32_t durationMs)
{
    StopMotion();
    // Motion needs layers from the last transition, that transition run to 100, and a frame to
    // draw into.
    if (Running() || !m_shownLayers || Progress() != 100 || m_screenBitmap.Empty())
        return false;
    const TRect place = m_shownLayers->Place;
    // The layers belong to this frame: the place lies inside it.
    if (IntersectRect(place, m_screenBitmap.Bounds()) != place)
        return false;
    m_motion.emplace(path, durationMs, Now(), RectWidth(place), RectHeight(place));
    return true;
}

uint32_t TCustomPelmoscreen::MotionTick(uint32_t refreshMs)
{
    // While a transition runs, or with no motion, this returns 0 and draws nothing.
    if (!m_motion || Running() || !m_shownLayers)
        return 0;
    const uint32_t now = Now();
    ZoomWindow window;
    if (m_motion->Due(now, window)) {
        {
            std::lock_guard lock(m_screenLock);
            DrawMotionFrame(m_screenBitmap, *m_shownLayers, window);
            // Only the motion's area of the frame is invalidated, not the whole frame.
            InvalidateFrameRect(MotionFrameArea(*m_shownLayers));
        }
        if (!m_painting)
            Update();
    }
    const uint32_t next = m_motion->NextLookMs(now, refreshMs);
    // A 0 from NextLookMs means the path has ended; the motion is dropped with the picture left at
    // its last window.
    if (next == 0)
        StopMotion();
    return next;
}

// --- Painting ---

PaintLayout TCustomPelmoscreen::Layout() const
{
    PaintLayout layout;
    layout.Width = Width();
    layout.Height = Height();
    layout.Color = m_color;
    // A null background means there is no background picture to draw.
    layout.Background = m_bgPicture.HasGraphic() ? &m_bgPicture.Graphic() : nullptr;
    layout.BgMode = m_bgMode;
    layout.Frame = &m_screenBitmap;
    layout.FrameBounds = m_pictureBounds;
    layout.Stretch = m_stretch;
    layout.StretchFine = m_stretchFine;
    return layout;
}

void TCustomPelmoscreen::HandlePaint(const TRect& update)
{
    // Off the GUI thread, or when re-entered from within a paint, the request is dropped.
    if (!OnGuiThread() || m_painting)
        return;
    m_painting = true;
    try {
        std::lock_guard lock(m_screenLock);
        ComposePaint(m_paintBuffer, Layout(), update);
    } catch (...) {
        // The flag is cleared on failure as well; otherwise every later paint, and every
        // invalidation guarded by it, would be skipped for good.
        m_painting = false;
        throw;
    }
    m_painting = false;
}

void TCustomPelmoscreen::InvalidateFrameRect(const TRect& r)
{
    // Frame coordinates are mapped into the client area through the current layout and the centre
    // setting before the view invalidates them.
    m_view.InvalidateClientRect(FrameRectInClient(r, Layout(), m_center));
}
