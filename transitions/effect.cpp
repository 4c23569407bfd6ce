/*
 * Shared geometry and drawing helpers for the effect rules: progress-scaled sides from the frame
 * rectangle, stretched and mirrored copies, and piece helpers that copy the new picture onto the
 * frame and mark what they wrote for repainting.
 */
#include "transitions/effect.h"

#include <algorithm>

#include "graphics/muldiv.h"
#include "graphics/stretch.h"

FrameGeometry ComputeProgressGeometry(const TRect& rect, int32_t progress, int32_t step)
{
    FrameGeometry g;
    g.W = rect.Right - rect.Left;
    g.H = rect.Bottom - rect.Top;
    g.P = progress;
    g.Step = step;
    // The longer side drives the scaling; e.g. W 800, H 600, progress 50, step 9: PW = 400, PH =
    // 400 * 600 / 800 = 300, BW = 800 * 9 / 90 = 80.
    if (g.W >= g.H) {
        g.PW = MulDiv(g.W, progress, 100);
        g.PH = MulDiv(g.PW, g.H, g.W);
        g.BW = MulDiv(g.W, step, 90);
    } else {
        g.PH = MulDiv(g.H, progress, 100);
        g.PW = MulDiv(g.PH, g.W, g.H);
        g.BW = MulDiv(g.H, step, 90);
    }
    return g;
}

void StretchRect(Bitmap& canvas, const TRect& dest, const Bitmap& picture, const TRect& source, const Region* clip)
{
    StretchCopy(canvas, dest.Left, dest.Top, RectWidth(dest), RectHeight(dest), picture, source.Left, source.Top,
                RectWidth(source), RectHeight(source), clip);
}

void MirrorCopy(Bitmap& canvas, const TRect& DestRect, const Bitmap& bitmap, bool MirrorUpDown, bool MirrorLeftRight,
                const TRect& SourceRect)
{
    const TRect s = IntersectRect(SourceRect, bitmap.Bounds());
    TRect d = DestRect;
    // Swapping the ends makes the extent negative, so StretchRect mirrors; e.g. Left 10, Right 20
    // becomes Left 21, Right 9.
    if (MirrorLeftRight) {
        d.Left = DestRect.Right + 1;
        d.Right = DestRect.Left - 1;
    }
    if (MirrorUpDown) {
        d.Top = DestRect.Bottom + 1;
        d.Bottom = DestRect.Top - 1;
    }
    StretchRect(canvas, d, bitmap, s);
}

void CopyPiece(FrameContext& frame, const TRect& dest, const TRect& source)
{
    StretchRect(frame.Screen, dest, frame.Picture, source);
    frame.InvalidateFrameRect(dest);
}

void MirrorPiece(FrameContext& frame, const TRect& dest, const TRect& source, bool upDown, bool leftRight)
{
    MirrorCopy(frame.Screen, dest, frame.Picture, upDown, leftRight, source);
    frame.InvalidateFrameRect(dest);
    if (!frame.InvalidateWritten)
        return;
    // A mirrored axis's extents run from one past the far side to one before the near
    // side: the copy writes up to two pixels past the piece's far side.
    TRect written = dest;
    // e.g. a piece from 10 to 20 on a mirrored axis is marked from 10 to 22.
    const auto reach = [](int32_t& low, int32_t& high) {
        const int32_t a = std::min(low, high), b = std::max(low, high);
        low = a;
        high = b + 2;
    };
    if (leftRight)
        reach(written.Left, written.Right);
    if (upDown)
        reach(written.Top, written.Bottom);
    frame.InvalidateWritten(written);
}
