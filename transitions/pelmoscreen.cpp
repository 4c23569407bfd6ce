// The show control's life: properties, the transition loop (threaded and unthreaded),
// manual stepping, stop, completion, and the frame renderer. Display and picture
// preparation live in frame_composition.cpp and picture_preparation.cpp.
#include "transitions/pelmoscreen.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include "graphics/draw.h"
#include "graphics/stretch.h"
#include "platform/clock.h"
#include "platform/gui_thread.h"
#include "platform/services.h"
#include "transitions/animate_thread.h"
#include "transitions/effect.h"
#include "transitions/effect_catalogue.h"

namespace {

uint32_t Ticks()
{
    if (platform::Clock* clock = platform::Services().clock)
        return clock->TickCount();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Clears a flag when the scope ends, also by an exception.
struct FlagScope {
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    bool& flag;
};

}  // namespace

TCustomPelmoscreen::TCustomPelmoscreen(platform::ControlHost* host)
    : m_host(host), m_guiThread(std::this_thread::get_id())
{
    m_picture.OnChange = [this] { PictureChanged(); };
    m_bgPicture.OnChange = [this] { BgPictureChanged(); };
}

TCustomPelmoscreen::~TCustomPelmoscreen()
{
    m_destroying = true;
    if (m_animateThread) {
        std::shared_ptr<TAnimateThread> thread = m_animateThread;
        thread->Terminate();
        WaitForThread(thread);
    }
    JoinFinishedThreads(true);
}

// --- Placement ---

void TCustomPelmoscreen::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    const bool resized = width != m_width || height != m_height;
    if (m_host)
        m_host->InvalidateRect(TRect{m_left, m_top, m_left + m_width, m_top + m_height});
    m_left = left, m_top = top, m_width = width, m_height = height;
    if (m_host)
        m_host->InvalidateRect(TRect{m_left, m_top, m_left + m_width, m_top + m_height});
    if (resized)
        Resized();
}

void TCustomPelmoscreen::SetAlign(TAlign align)
{
    m_align = align;
    HostResized();
}

void TCustomPelmoscreen::HostResized()
{
    if (m_align == alClient && m_host)
        SetBounds(0, 0, m_host->ClientWidth(), m_host->ClientHeight());
}

void TCustomPelmoscreen::Invalidate()
{
    if (m_host && !m_destroying)
        m_host->InvalidateRect(TRect{m_left, m_top, m_left + m_width, m_top + m_height});
}

void TCustomPelmoscreen::Update()
{
    if (m_host && !m_destroying)
        m_host->RepaintNow();
}

void TCustomPelmoscreen::Refresh()
{
    Invalidate();
    Update();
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

void TCustomPelmoscreen::SetStep(uint16_t value)
{
    m_step = value == 0 ? 1 : std::min<uint16_t>(value, 100);
}

void TCustomPelmoscreen::SetManual(bool value)
{
    if (value == m_manual)
        return;
    m_manual = value;
    if (!m_running)
        m_progress = m_reverse ? 100 : 0;
    else if (!value && !m_animateThread && !m_looping)
        Animate();
}

void TCustomPelmoscreen::SetShowSettings(TShowSettings settings)
{
    SetColor(settings.Color);
    if (settings.EffectSpeed) {
        SetStep(settings.EffectSpeed->Step);
        SetDelay(settings.EffectSpeed->Delay);
    }
    m_show = std::move(settings);
}

void TCustomPelmoscreen::PictureChanged()
{
    if (m_destroying)
        return;
    if (m_picture.HasGraphic() && m_autoSize)
        SizeToPicture();
    Fire(OnChange);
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

void TCustomPelmoscreen::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void TCustomPelmoscreen::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

// --- Transitions ---

void TCustomPelmoscreen::Start()
{
    if (m_running || !m_picture.HasGraphic())
        return;
    m_running = true;
    try {
        PrepareTransition();
        if (!m_manual)
            Animate();
    } catch (...) {
        FreeTransitionBitmaps();
        m_running = false;
        throw;
    }
}

void TCustomPelmoscreen::PrepareTransition()
{
    const int32_t w = m_picture.Width(), h = m_picture.Height();
    if (m_screenBitmap.Width() != w || m_screenBitmap.Height() != h) {
        std::lock_guard lock(m_screenLock);
        m_screenBitmap.SetSize(w, h);
        m_screenBitmap.Fill(m_color);
    }
    UpdatePlacement();

    // The old picture is what the user sees now under the area the new one will take.
    TRect shown = m_pictureBounds;
    if (m_stretch)
        shown = m_stretchFine ? FitRect(m_pictureBounds, ClientRect()) : ClientRect();
    m_oldBitmap = std::make_unique<Bitmap>(w, h);
    m_oldBitmap->Fill(m_color);
    StretchCopy(*m_oldBitmap, 0, 0, w, h, m_paintBuffer, shown.Left, shown.Top, RectWidth(shown), RectHeight(shown));

    m_newBitmap = std::make_unique<Bitmap>(w, h);
    m_newBitmap->Fill(m_color);
    DrawGraphic(*m_newBitmap, 0, 0, m_picture.Graphic());

    SetProgress(m_reverse ? 100 : 0);
}

void TCustomPelmoscreen::Animate()
{
    JoinFinishedThreads(false);
    if (m_threaded && platform::Services().gui && platform::Services().clock) {
        m_animateThread = std::make_shared<TAnimateThread>(static_cast<AnimateTarget&>(*this));
        return;
    }
    RunUnthreadedLoop();
}

void TCustomPelmoscreen::RunUnthreadedLoop()
{
    FlagScope looping(m_looping);
    platform::GuiThread* gui = platform::Services().gui;
    bool done = false;
    do {
        const uint32_t t0 = Ticks();
        AdvanceFrame();
        done = AtEnd();
        if (!done) {
            // Tick differences are taken modulo 2^32, so a wrap of the counter does no harm.
            do {
                if (gui)
                    gui->ProcessMessages();
            } while (Ticks() - t0 <= m_delay && m_running && !m_manual && !m_stopping);
        }
    } while (!done && m_running && !m_manual && !m_stopping);
    // A handler of the last frame may have stopped the transition already.
    if (done && m_running)
        FinishTransition();
}

void TCustomPelmoscreen::AdvanceFrame()
{
    const int32_t progress = m_progress, step = m_step;
    if (m_reverse)
        SetProgress(progress < step ? 0 : progress - step);
    else
        SetProgress(progress + step);
}

void TCustomPelmoscreen::SetProgress(int32_t value)
{
    if (value > 100)
        value = 100;
    if (value < 0)
        value = 0;
    if (!m_running || value == m_progress)
        return;
    if (value < m_progress && !m_painting)
        InvalidateFrameRect(m_screenBitmap.Bounds());
    m_progress = static_cast<uint8_t>(value);
    RenderFrame();
    Fire(OnProgress);
}

void TCustomPelmoscreen::RenderFrame()
{
    {
        std::lock_guard lock(m_screenLock);
        Bitmap& screen = m_screenBitmap;
        const Bitmap& picture = *m_newBitmap;
        Draw(screen, 0, 0, *m_oldBitmap);
        if (OnBeforeNewFrame)
            OnBeforeNewFrame(*this, picture, screen);

        const int32_t W = picture.Width(), H = picture.Height();
        const FrameGeometry g = ComputeProgressGeometry(TRect{0, 0, W, H}, m_progress, m_step);
        TRect destRect{0, 0, W, H};
        TRect sourceRect = destRect;
        std::optional<Region> clipRegion;
        const EffectRule* rule = m_style == 0 ? nullptr : FindEffectRule(m_style);
        FrameContext frame{screen, picture, g, [this](const TRect& r) { InvalidateFrameRect(r); }};

        if (m_style == 0 && OnCustomDraw) {
            OnCustomDraw(*this, picture, screen);
        } else if (!rule) {
            // No effect (style 0, or a number without a rule): the transition jumps to its
            // end. Run forward that shows the new picture whole; run in
            // reverse it is the old picture, already in the frame. Either way this frame is
            // the last one.
            m_progress = m_reverse ? 0 : 100;
        } else {
            switch (rule->Kind) {
            case EffectKind::Copy: rule->Copy(frame, destRect, sourceRect); break;
            case EffectKind::Region: clipRegion = rule->RegionOf(g); break;
            case EffectKind::Pixel: rule->Pixel(frame); break;
            case EffectKind::Procedure:
                if (g.P > 0 && g.P < 100)
                    rule->Proc(screen, picture, destRect, g.P, g.Step);
                break;
            }
        }

        const int32_t p = m_progress;
        if (p == 100) {
            Draw(screen, 0, 0, picture);
        } else if (p > 0 && rule) {
            if (rule->Kind == EffectKind::Copy)
                StretchRect(screen, destRect, picture, sourceRect);
            else if (rule->Kind == EffectKind::Region && clipRegion)
                DrawThroughRegion(screen, 0, 0, picture, *clipRegion);
        }
        // Style 0 with OnCustomDraw between 0 and 100: the handler's frame stands as it is.
        InvalidateFrameRect(destRect);
        if (OnAfterNewFrame)
            OnAfterNewFrame(*this, picture, screen);
    }
    if (!m_painting)
        Update();
}

void TCustomPelmoscreen::DrawEndFrame()
{
    {
        std::lock_guard lock(m_screenLock);
        const Bitmap* end = m_progress == 100 ? m_newBitmap.get() : m_oldBitmap.get();
        if (!end || end->Empty())
            return;
        Draw(m_screenBitmap, 0, 0, *end);
        InvalidateFrameRect(m_screenBitmap.Bounds());
    }
    if (!m_painting)
        Update();
}

void TCustomPelmoscreen::ThreadEnded(TAnimateThread* thread)
{
    if (m_animateThread.get() == thread) {
        m_endedThreads.push_back(std::move(m_animateThread));
        m_animateThread.reset();
    }
    // The loop may have ended on a Manual that was switched on and off again before this
    // handler ran: the transition then goes on instead of ending half-way.
    if (m_running && !m_stopping && !m_destroying && !m_manual && !AtEnd() && !thread->Terminated()) {
        Animate();
        return;
    }
    FinishTransition();
}

void TCustomPelmoscreen::FinishTransition()
{
    if (m_animateThread) {
        m_endedThreads.push_back(std::move(m_animateThread));
        m_animateThread.reset();
    }
    if (!m_stopping && m_manual)
        return;
    m_running = false;
    FreeTransitionBitmaps();
    if (!m_stopping)
        Fire(OnComplete);
}

void TCustomPelmoscreen::FreeTransitionBitmaps()
{
    m_oldBitmap.reset();
    m_newBitmap.reset();
}

void TCustomPelmoscreen::Stop()
{
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    try {
        if (m_animateThread) {
            std::shared_ptr<TAnimateThread> thread = m_animateThread;
            thread->Terminate();
            WaitForThread(thread);
        } else {
            FinishTransition();
        }
    } catch (...) {
        m_stopping = false;
        throw;
    }
    m_stopping = false;
}

void TCustomPelmoscreen::WaitForThread(const std::shared_ptr<TAnimateThread>& thread)
{
    platform::GuiThread* gui = platform::Services().gui;
    while (!thread->Finished()) {
        if (gui)
            gui->ServeWorkerCalls();
        thread->WaitFinished(1);
    }
    thread->Join();
    std::erase(m_endedThreads, thread);
}

void TCustomPelmoscreen::JoinFinishedThreads(bool all)
{
    auto ended = m_endedThreads;
    for (const auto& thread : ended)
        if (all || thread->Finished())
            WaitForThread(thread);
}

void TCustomPelmoscreen::ClearScreen()
{
    if (m_running || m_screenBitmap.Empty())
        return;
    std::unique_lock lock(m_screenLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    m_screenBitmap = Bitmap();
    Invalidate();
}
