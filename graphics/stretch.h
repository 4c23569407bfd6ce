#pragma once
// Stretched copies between 24-bit bitmaps with colour-on-colour semantics: enlarging
// repeats whole rows and columns, shrinking drops them, no smoothing. Stands in for
// StretchBlt with SRCCOPY in COLORONCOLOR mode (and for a plain Draw when the extents
// are equal).
//
// A negative destination extent mirrors that axis. A source rectangle reaching outside
// src keeps its mapping: destination pixels are drawn only where the source pixels they
// stand for meet src (StretchSourcePixel), the others keep their value. Clipping to dst
// or to a clip region does not restart the mapping either. Nothing outside src is read
// and nothing outside dst (or outside clip, when given) is written. dst and src may be
// the same bitmap: the copy then behaves as if the whole source was read first.
#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/region.h"

// StretchBlt(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, SRCCOPY) in COLORONCOLOR mode.
// Source extents must be positive (a source extent <= 0, like a destination extent of
// 0, draws nothing); destination extents may be negative.
void StretchCopy(Bitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 const Bitmap& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                 const Region* clip = nullptr);

// The same with rectangles, as a canvas copies Source into Dest: the extents are
// Right - Left and Bottom - Top, so a destination with Right < Left mirrors.
inline void StretchCopy(Bitmap& dst, const TRect& dest, const Bitmap& src, const TRect& source,
                        const Region* clip = nullptr)
{
    StretchCopy(dst, dest.Left, dest.Top, RectWidth(dest), RectHeight(dest), src, source.Left,
                source.Top, RectWidth(source), RectHeight(source), clip);
}

// Copies src unscaled with its top-left corner at (dx, dy), only inside clip.
// Stands in for Canvas.Draw with a clip region selected.
void DrawThroughRegion(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, const Region& clip);

// The platform's index rule per axis. For destination pixel i (0 <= i < d, counted from
// the destination origin in drawing order) of a copy from s source pixels into d
// destination pixels (s, d >= 1), the source pixel counted from the source origin:
//   d = s: i;  d > s: ((2i + 1)s - 1) // 2d;
//   d < s, horizontal: ((2i + 2)s - d) // 2d, but s - 2 for d = 1 when not mirrored;
//   d < s, vertical: (2is + d) // 2d.
enum class StretchAxis { Horizontal, Vertical };
int32_t StretchSourceIndex(StretchAxis axis, int32_t i, int32_t s, int32_t d, bool mirrored);

// One axis of a stretched copy: destination origin and extent (negative mirrors; pixel
// pos - k then takes index k), source origin and extent.
struct StretchSpan {
    int32_t pos, ext, spos, sext;
};

// False when the extents draw nothing: a source extent <= 0, a destination extent of 0,
// or one of -2^31, which has no size in 32 bits.
bool StretchSpanDraws(const StretchSpan& span);

// The source pixel that destination index i (0 <= i < |ext|, in drawing order) of a
// drawing span shows from a source bitmap of slimit pixels along the axis, or -1 when
// the pixel is not drawn because the source pixels it stands for all lie outside the
// bitmap. Where they reach into it but the index rule's pick lies outside, the pixel
// shows the bitmap's nearest edge pixel. The drawn indices form one run.
int32_t StretchSourcePixel(StretchAxis axis, const StretchSpan& span, int32_t i, int32_t slimit);

// The same copy as StretchCopy, one pixel at a time straight from the rule above: the
// reference the fast path is tested against (and used instead of it when
// IMAGESAVER_REFERENCE is set).
void StretchCopyReference(Bitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                          const Bitmap& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                          const Region* clip = nullptr);
