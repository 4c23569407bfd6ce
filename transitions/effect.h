#pragma once
// The contract between the renderer of the show control and the effect families.
//
// A frame is a pure function of the progress, the step and the picture size (and, for
// the random effects, fresh draws from the shared generator). Each family lives in one
// file and hands the catalogue a table of EffectRule entries; the catalogue joins the
// names of all 150 effects with the rules that exist.
//
// Kinds, and how the renderer applies them:
// - copy (1..57): the rule sets DestRect / SourceRect; earlier pieces it draws itself
//   through the frame context (stretched or mirrored copy, then invalidate). The renderer
//   copies the final piece when 0 < P < 100.
// - region (58..117, 123..127): the rule returns the clip region; the renderer draws the
//   new picture through it when 0 < P < 100.
// - pixel (118..122): the rule writes the frame's pixels itself.
// - procedure (128..150): TEffectProc, called only when 0 < P < 100 with Rect = (0, 0, W, H).
//
// All of it runs on the GUI thread.
#include <cstdint>
#include <functional>
#include <span>

#include "graphics/bitmap.h"
#include "graphics/rect.h"
#include "graphics/region.h"

// W, H: picture size; P: progress 0..100; PW, PH: progress-scaled sides; BW: band width.
struct FrameGeometry {
    int32_t W = 0;
    int32_t H = 0;
    int32_t P = 0;
    int32_t Step = 0;
    int32_t PW = 0;
    int32_t PH = 0;
    int32_t BW = 0;
};

// The longer side scaled by Progress percent, the shorter in proportion; BW the longer
// side times Step / 90 (all through MulDiv).
FrameGeometry ComputeProgressGeometry(const TRect& rect, int32_t progress, int32_t step);

// What a copy or pixel rule may touch while it computes one frame.
struct FrameContext {
    Bitmap& Screen;         // the frame bitmap, holding the old picture on entry
    const Bitmap& Picture;  // the new picture, same size
    FrameGeometry G;
    // Marks a rectangle of the frame for repainting.
    std::function<void(const TRect&)> InvalidateFrameRect;
};

// Effect(Screen, Picture, Rect, Progress, Step): the catalogue procedure signature.
using TEffectProc = void (*)(Bitmap& Screen, const Bitmap& Picture, TRect& Rect, int32_t Progress, int32_t Step);
// Sets DestRect and SourceRect (both start as (0, 0, W, H)); may draw earlier pieces.
using CopyRule = void (*)(FrameContext& frame, TRect& DestRect, TRect& SourceRect);
// Builds the frame's clip region.
using RegionRule = Region (*)(const FrameGeometry& g);
// Writes the frame's pixels.
using PixelRule = void (*)(FrameContext& frame);

enum class EffectKind : uint8_t { Copy, Region, Pixel, Procedure };

struct EffectRule {
    int32_t Number;
    EffectKind Kind;
    CopyRule Copy = nullptr;
    RegionRule RegionOf = nullptr;
    PixelRule Pixel = nullptr;
    TEffectProc Proc = nullptr;
};

// A catalogue entry: the display name and the procedure (procedures only for 128..150).
struct TEffect {
    const char* Name;
    TEffectProc Proc;
};
