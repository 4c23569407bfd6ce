#include "transitions/effect_renderer.h"

#include <algorithm>

#include "graphics/stretch.h"
#include "platform/random.h"

EffectRenderer::EffectRenderer(const Bitmap& oldPicture, const Bitmap& newPicture, int32_t style, int32_t step)
    : m_control(nullptr)
{
    m_control.SetThreaded(false);
    m_control.SetBgMode(bmNone);
    m_control.SetManual(true);
    m_control.SetStep(static_cast<uint16_t>(step));

    // Show the old picture: a transition without effect, run to its end and stopped.
    Bitmap old(newPicture.Width(), newPicture.Height());
    StretchCopy(old, 0, 0, old.Width(), old.Height(), oldPicture, 0, 0, oldPicture.Width(), oldPicture.Height());
    m_control.PictureRef().Assign(std::move(old));
    m_control.SetStyle(0);
    m_control.Start();
    m_control.SetProgress(100);
    m_control.Stop();
    m_control.HandlePaint();

    // The transition to the new picture, starting at 0 (the old picture).
    m_control.PictureRef().Assign(newPicture);
    m_control.SetStyle(static_cast<TShowStyle>(style));
    m_control.Start();
}

const Bitmap& EffectRenderer::Frame(int32_t progress)
{
    m_control.SetProgress(progress);
    return m_control.ScreenBitmap();
}

const Bitmap& EffectRenderer::Render(int32_t progress, std::optional<uint32_t> seed)
{
    progress = std::clamp(progress, 0, 100);
    if (m_control.Progress() == progress)
        m_control.SetProgress(progress == 0 ? 1 : progress - 1);
    if (seed)
        platform::Rng().Pin(*seed);
    return Frame(progress);
}
