#pragma once
// One effect rendered frame by frame outside a window, by the frame composer and the
// effect catalogue that the show control uses: what the effect renderer of the tools, the
// benchmarks and the effect tests show is exactly what a running show shows.
//
// It starts as a show does after the old picture: the frame at 0 is rendered once; then
// Frame(P) renders the frame at P.
#include <cstdint>
#include <optional>

#include "graphics/bitmap.h"
#include "transitions/effect.h"

class EffectRenderer {
public:
    // oldPicture is stretched to the new picture's size when the sizes differ. style is an
    // effect number; 0, or a number without a rule, jumps to the new picture.
    EffectRenderer(const Bitmap& oldPicture, const Bitmap& newPicture, int32_t style, int32_t step = 4);

    // The frame at progress 0..100 (clamped), rendered as the control renders it when its
    // progress moves there. Asking for the progress the frame already shows returns it as
    // it is.
    const Bitmap& Frame(int32_t progress);
    // Renders the frame at progress afresh, even when it is the one shown. With a seed,
    // the shared random generator is pinned to it just before, so that the random
    // effects draw the same frame every time.
    const Bitmap& Render(int32_t progress, std::optional<uint32_t> seed = std::nullopt);
    const Bitmap& Rerender(int32_t progress) { return Render(progress); }

    // The frame shown now and its progress.
    const Bitmap& Current() const { return m_screen; }
    int32_t Progress() const { return m_progress; }

private:
    void RenderAt(int32_t progress);

    Bitmap m_old, m_new, m_screen;
    const EffectRule* m_rule;
    int32_t m_step;
    int32_t m_progress = 0;
};
