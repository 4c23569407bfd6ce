#pragma once
// The contract between the renderer of the show control and the effect families.
//
// A frame is a pure function of the progress, the step and the picture size (and, for
// the random effects, fresh draws from the shared generator platform::Rng()). Each
// family lives in one file, exposes its rules as a std::span<const EffectRule>
// (transitions/effect_families.h), and the catalogue (transitions/effect_catalogue.h)
// joins the names of all 150 effects with the rules that exist.
//
// Kinds, and how the frame composer applies them (see ComposeTransitionFrame):
// - copy (1..57): the rule sets DestRect / SourceRect, both (0, 0, W, H) on entry.
//   Earlier pieces it draws itself with CopyPiece / MirrorPiece below, which also
//   invalidate them. The renderer copies the final piece, SourceRect of the new
//   picture stretched into DestRect of the frame, when 0 < P < 100, and invalidates
//   DestRect. Rules that are plain tables of rectangles use transitions/copy_table.h.
// - region (58..117, 123..127): the rule returns the clip region; the renderer draws
//   the new picture through it when 0 < P < 100 and invalidates the whole picture.
// - pixel (118..122): the rule writes the frame's pixels itself. A rule that draws old
//   pictures' pixels too (DrawsOld) gets FrameContext::Old and a frame not yet holding
//   them, so that no pixel is written twice.
// - procedure (128..150): TEffectProc, called only when 0 < P < 100 with
//   Rect = (0, 0, W, H); it draws the whole frame and leaves Rect unchanged.
//
// Copy, region and pixel rules run for every rendered P, 0 and 100 included; at 100 the
// renderer then draws the whole new picture over whatever they drew.
//
// Threading: everything here runs on the GUI thread, inside the frame, with the frame
// and the new picture held by the renderer. No rule keeps state between frames.
#include <cstdint>
#include <functional>
#include <span>

#include "graphics/bitmap.h"
#include "graphics/rect.h"
#include "graphics/region.h"

// W, H: picture size; P: progress 0..100; Step: the control's step, 1..100;
// PW, PH: progress-scaled sides; BW: band width.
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
// side times Step / 90 (all through MulDiv). Needs a rect at least 1 x 1.
FrameGeometry ComputeProgressGeometry(const TRect& rect, int32_t progress, int32_t step);

// What a copy or pixel rule may touch while it computes one frame.
struct FrameContext {
    Bitmap& Screen;         // the frame bitmap, holding the old picture on entry unless Old is set
    const Bitmap& Picture;  // the new picture, same size; read only
    FrameGeometry G;
    // Marks a rectangle of the frame (frame coordinates) for repainting.
    std::function<void(const TRect&)> InvalidateFrameRect;
    // Set for a rule that DrawsOld when the frame does not hold the old picture yet: the
    // old picture, same size, whose pixels the rule draws wherever it leaves the new one out.
    const Bitmap* Old = nullptr;
    // Marks all a piece wrote when that reaches past the rectangle it invalidated (a
    // mirrored piece, see MirrorCopy), so that the repaint covers every pixel written;
    // may be empty.
    std::function<void(const TRect&)> InvalidateWritten = nullptr;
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

// One effect as its family hands it to the catalogue: the number and, by kind, exactly
// one of the four functions.
struct EffectRule {
    int32_t Number;
    EffectKind Kind;
    CopyRule Copy = nullptr;
    RegionRule RegionOf = nullptr;
    PixelRule Pixel = nullptr;
    TEffectProc Proc = nullptr;
    // A pixel rule that can draw the old picture's pixels as well (see FrameContext::Old).
    bool DrawsOld = false;
};

// A catalogue entry: the display name and the procedure (procedures only for 128..150).
struct TEffect {
    const char* Name;
    TEffectProc Proc;
};

// The shared drawing routines of the rules and procedures.

// A stretched copy of source (in picture) into dest (in canvas), colour on colour, as
// the platform's StretchBlt: extents are taken as they are, so a negative one mirrors.
void StretchRect(Bitmap& canvas, const TRect& dest, const Bitmap& picture, const TRect& source,
                 const Region* clip = nullptr);

// A stretched copy drawn mirrored along one or both axes. The source is first cut to
// the bitmap; a mirrored axis gets the extents Right + 1 .. Left - 1 of dest, so the
// platform's mirroring writes one pixel more on each side of the nominal piece.
// Does not invalidate: the caller invalidates its unchanged dest.
void MirrorCopy(Bitmap& canvas, const TRect& DestRect, const Bitmap& bitmap, bool MirrorUpDown,
                bool MirrorLeftRight, const TRect& SourceRect);

// An earlier piece of a copy rule: stretched copy of source of the new picture into dest
// of the frame, then dest invalidated.
void CopyPiece(FrameContext& frame, const TRect& dest, const TRect& source);
// The same, mirrored through MirrorCopy.
void MirrorPiece(FrameContext& frame, const TRect& dest, const TRect& source, bool upDown, bool leftRight);
