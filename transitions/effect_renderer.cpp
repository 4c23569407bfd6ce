#include "transitions/effect_renderer.h"

#include <algorithm>

#include "graphics/stretch.h"
#include "platform/random.h"
#include "transitions/effect_catalogue.h"
#include "transitions/frame_composer.h"

EffectRenderer::EffectRenderer(const Bitmap& oldPicture, const Bitmap& newPicture, int32_t style, int32_t step)
    : m_old(newPicture.Width(), newPicture.Height()), m_new(newPicture), m_rule(FindEffectRule(style)),
      m_step(std::clamp(step, 1, 100))
{
    StretchCopy(m_old, 0, 0, m_old.Width(), m_old.Height(), oldPicture, 0, 0, oldPicture.Width(), oldPicture.Height());
    // The frame shows the old picture whole, as at the end of the transition before; the
    // transition to the new picture then starts with its frame at 0.
    m_screen = m_old;
    RenderAt(0);
}

void EffectRenderer::RenderAt(int32_t progress)
{
    const TransitionFrameInput input{m_old, m_new, m_rule, progress, m_step, false};
    m_progress = ComposeTransitionFrame(m_screen, input);
}

const Bitmap& EffectRenderer::Frame(int32_t progress)
{
    progress = std::clamp(progress, 0, 100);
    if (progress != m_progress)
        RenderAt(progress);
    return m_screen;
}

const Bitmap& EffectRenderer::Render(int32_t progress, std::optional<uint32_t> seed)
{
    progress = std::clamp(progress, 0, 100);
    if (m_progress == progress)
        RenderAt(progress == 0 ? 1 : progress - 1);
    if (seed)
        platform::Rng().Pin(*seed);
    return Frame(progress);
}
