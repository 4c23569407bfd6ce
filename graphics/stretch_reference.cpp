// The stretched copy one pixel at a time, written to read like the rule it implements.
// Slow on purpose; stretch.cpp must give the same pixels.
#include "graphics/stretch.h"

#include <cstdlib>
#include <limits>

int32_t StretchSourceIndex(StretchAxis axis, int32_t i, int32_t s, int32_t d, bool mirrored)
{
    const int64_t I = i, S = s, D = d;  // all terms are non-negative: / is floor division
    if (d == s)
        return i;
    if (d > s)
        return static_cast<int32_t>(((2 * I + 1) * S - 1) / (2 * D));
    if (axis == StretchAxis::Horizontal) {
        if (d == 1 && !mirrored)
            return s - 2;
        return static_cast<int32_t>(((2 * I + 2) * S - D) / (2 * D));
    }
    return static_cast<int32_t>((2 * I * S + D) / (2 * D));
}

bool StretchSpanDraws(const StretchSpan& span)
{
    return span.sext > 0 && span.ext != 0 && span.ext != std::numeric_limits<int32_t>::min();
}

// The platform's stretch engine steps through the source with a DDA: shrinking, each
// destination pixel i passes over the source pixels v(i) .. v(i + 1) - 1, where
// v(i) = (2is + d) // 2d, and shows one of them: the index rule takes the last
// (horizontal) or the first (vertical) of that run; enlarging or at equal size a pixel
// passes over its one source pixel. The destination clip is computed from the source
// rectangle cut to the bitmap, mapped back through those runs, so a pixel is drawn when
// its run meets the bitmap. When its pick lies outside (the last column of a run that
// crosses the bitmap's right edge, the first row of one crossing its top edge), it
// shows the edge pixel the run reaches: one more pixel than the index rule alone would
// draw. The copy is never restarted on the cut rectangle: every drawn pixel keeps its
// index. (The platform copies this rule was measured on are not mirrored; a mirrored copy is
// taken to follow the same runs in drawing order.)
int32_t StretchSourcePixel(StretchAxis axis, const StretchSpan& span, int32_t i, int32_t slimit)
{
    const bool mirrored = span.ext < 0;
    const int64_t s = span.sext, d = mirrored ? -int64_t{span.ext} : span.ext;
    const int64_t index =
        span.spos + int64_t{StretchSourceIndex(axis, i, span.sext, static_cast<int32_t>(d), mirrored)};
    if (index >= 0 && index < slimit)
        return static_cast<int32_t>(index);
    if (d >= s)  // the run is the index alone
        return -1;
    const int64_t I = i;  // all terms are non-negative and below 2^63: / is floor division
    const int64_t first = span.spos + (2 * I * s + d) / (2 * d);
    const int64_t last = span.spos + (2 * (I + 1) * s + d) / (2 * d) - 1;
    if (last < 0 || first >= slimit)
        return -1;
    return index < 0 ? 0 : slimit - 1;
}

void StretchCopyReference(Bitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                          const Bitmap& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                          const Region* clip)
{
    const StretchSpan across{dx, dw, sx, sw}, down{dy, dh, sy, sh};
    if (!StretchSpanDraws(across) || !StretchSpanDraws(down))
        return;
    const Bitmap source = src;  // the whole source is read before anything is written
    const int64_t w = std::llabs(dw), h = std::llabs(dh);
    // Every pixel of dst, and the index it has in the copy: pixel dy + j (mirrored: dy - j)
    // takes index j.
    for (int32_t y = 0; y < dst.Height(); ++y) {
        const int64_t j = dh > 0 ? int64_t{y} - dy : int64_t{dy} - y;
        if (j < 0 || j >= h)
            continue;
        const int32_t srcY =
            StretchSourcePixel(StretchAxis::Vertical, down, static_cast<int32_t>(j), src.Height());
        for (int32_t x = 0; x < dst.Width(); ++x) {
            const int64_t i = dw > 0 ? int64_t{x} - dx : int64_t{dx} - x;
            if (i < 0 || i >= w)
                continue;
            const int32_t srcX =
                StretchSourcePixel(StretchAxis::Horizontal, across, static_cast<int32_t>(i), src.Width());
            if (srcX < 0 || srcY < 0 || (clip && !clip->Contains(x, y)))
                continue;
            dst.SetPixel(x, y, source.Pixel(srcX, srcY));
        }
    }
}
