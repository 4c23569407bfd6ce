#pragma once
// One effect rendered frame by frame outside a window, through the show control's own
// renderer: what the effect renderer of the tools, the benchmarks and the effect tests
// show is exactly what a running show shows.
//
// The control is first made to show the old picture (a transition without effect), then
// a manual transition to the new picture is started; Frame(P) renders the frame at P.
#include <cstdint>
#include <optional>

#include "graphics/bitmap.h"
#include "transitions/pelmoscreen.h"

class EffectRenderer {
public:
    // oldPicture is stretched to the new picture's size when the sizes differ.
    EffectRenderer(const Bitmap& oldPicture, const Bitmap& newPicture, int32_t style, int32_t step = 4);

    // The frame at progress 0..100, rendered as the control renders it when its
    // progress moves there. Asking for the progress the frame already shows returns it as
    // it is.
    const Bitmap& Frame(int32_t progress);
    // Renders the frame at progress afresh, even when it is the one shown. With a seed,
    // the shared random generator is pinned to it just before, so that the random
    // effects draw the same frame every time.
    const Bitmap& Render(int32_t progress, std::optional<uint32_t> seed = std::nullopt);
    const Bitmap& Rerender(int32_t progress) { return Render(progress); }

    TPelmoscreen& Control() { return m_control; }

private:
    TPelmoscreen m_control;
};
