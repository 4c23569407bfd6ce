#pragma once
// The frame composer: pure functions from pictures to pixels, with no control, window or
// clock behind them.
//
// - ComposeTransitionFrame: the frame of a transition at one progress, from the old
//   picture, the new one and the effect's rule of the catalogue.
// - ComposePaint: what the control's client area shows, from the frame, the background
//   and how the frame is placed (centred, stretched, stretched keeping its proportions).
// - FitRect and TileDraw: the two geometric helpers they share with the picture preparer.
//
// The show control calls them on the GUI thread for its frames and paints; the effect
// renderer of the tools calls them directly, so the tools show exactly what a show shows.
#include <cstdint>
#include <functional>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/rect.h"
#include "graphics/region.h"
#include "imaging/picture.h"
#include "transitions/effect.h"

// What a transition frame is made of. Old and New have the frame's size.
struct TransitionFrameInput {
    const Bitmap& Old;
    const Bitmap& New;
    const EffectRule* Rule;  // nullptr: no effect
    int32_t Progress;        // 0..100
    int32_t Step;            // 1..100
    bool Reverse;
};

// Called while a frame is composed: Picture is the new picture, Screen the frame.
using FrameDrawHook = std::function<void(const Bitmap& Picture, Bitmap& Screen)>;

struct TransitionFrameHooks {
    FrameDrawHook BeforeNewFrame;  // after the old picture is drawn, before the effect
    FrameDrawHook CustomDraw;      // draws the frame when there is no rule; may be empty
    FrameDrawHook AfterNewFrame;   // the frame is complete
    // The transition jumped to its end (no effect): the progress the frame now shows.
    std::function<void(int32_t progress)> JumpedToEnd;
    // Marks a rectangle of the frame (frame coordinates) for repainting; may be empty.
    // The rectangles of one frame cover every pixel it drew of the new picture: every
    // pixel that changed since the frame before, as long as each frame of a run shows at
    // least what the one before showed of the new picture (every effect does).
    std::function<void(const TRect&)> InvalidateFrameRect;
};

// Composes the frame at input.Progress into screen (the frame's size) and returns the
// progress it shows. Without a rule or custom drawing the transition jumps to its end:
// 100 forward (the new picture whole), 0 in reverse (the old picture).
int32_t ComposeTransitionFrame(Bitmap& screen, const TransitionFrameInput& input,
                               const TransitionFrameHooks& hooks = {});

enum TBackgroundMode : uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

// How the client area is painted: its colour, the background picture and how the frame
// sits in it.
struct PaintLayout {
    int32_t Width = 0;  // the client area
    int32_t Height = 0;
    TColor Color = clWhite;
    const imaging::Picture* Background = nullptr;  // nullptr or empty: none
    TBackgroundMode BgMode = bmNone;
    const Bitmap* Frame = nullptr;  // nullptr or empty: none
    TRect FrameBounds{};            // where the frame sits unstretched (may stick out)
    bool Stretch = false;           // the frame stretched over the client area ...
    bool StretchFine = false;       // ... keeping its proportions
};

// Composes buffer (resized to the client area) where update needs it; the pixels there
// are those a composition of the whole buffer would give.
void ComposePaint(Bitmap& buffer, const PaintLayout& layout, const TRect& update);

// Where a stretched frame goes in the client area.
TRect StretchedFrameRect(const PaintLayout& layout);

// Where rectangle r of the frame shows in the client area; empty where it does not. A
// frame that is not centred lies at the client's corner.
TRect FrameRectInClient(TRect r, const PaintLayout& layout, bool centred);

// s scaled to fit b, keeping its proportions, centred in b.
TRect FitRect(const TRect& s, const TRect& b);

// graphic repeated from r's top-left corner in whole cells covering r (the last row and
// column may stick out of it); only what clip needs is drawn.
void TileDraw(Bitmap& canvas, const TRect& r, const imaging::Picture* graphic, const Region* clip = nullptr);
