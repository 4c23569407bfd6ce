// The stretched copy one pixel at a time, written to read like the rule it implements.
// Slow on purpose; stretch.cpp must give the same pixels.
#include "graphics/stretch.h"

#include <algorithm>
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

bool CutStretchSource(StretchSpan& span, int32_t slimit)
{
    const int64_t s = span.sext, d = span.ext < 0 ? -int64_t{span.ext} : span.ext;
    const int64_t first = std::max<int64_t>(span.spos, 0);
    const int64_t end = std::min<int64_t>(int64_t{span.spos} + s, slimit);
    // An extent of -2^31 has no size in 32 bits: drawn as nothing, like an empty one.
    if (s <= 0 || d == 0 || d > std::numeric_limits<int32_t>::max() || first >= end)
        return false;
    // Destination indices of the cut source's edges, counted from the destination origin.
    const int64_t k0 = (first - span.spos) * d / s, k1 = (end - span.spos) * d / s;
    const int64_t pos = span.ext < 0 ? span.pos - k0 : span.pos + k0;
    // A destination moved beyond the coordinates lies outside every bitmap.
    if (k0 >= k1 || pos < std::numeric_limits<int32_t>::min() || pos > std::numeric_limits<int32_t>::max())
        return false;
    span.pos = static_cast<int32_t>(pos);
    span.ext = static_cast<int32_t>(span.ext < 0 ? k0 - k1 : k1 - k0);
    span.spos = static_cast<int32_t>(first);
    span.sext = static_cast<int32_t>(end - first);
    return true;
}

void StretchCopyReference(Bitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                          const Bitmap& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                          const Region* clip)
{
    StretchSpan across{dx, dw, sx, sw}, down{dy, dh, sy, sh};
    if (!CutStretchSource(across, src.Width()) || !CutStretchSource(down, src.Height()))
        return;
    dx = across.pos, dw = across.ext, sx = across.spos, sw = across.sext;
    dy = down.pos, dh = down.ext, sy = down.spos, sh = down.sext;
    const Bitmap source = src;  // the whole source is read before anything is written
    const int64_t w = std::llabs(dw), h = std::llabs(dh);
    for (int64_t j = 0; j < h; ++j) {
        const int64_t y = dh > 0 ? dy + j : dy - j;  // mirrored: pixel dy - j takes index j
        const int64_t srcY = sy + int64_t{StretchSourceIndex(StretchAxis::Vertical, static_cast<int32_t>(j), sh,
                                                             static_cast<int32_t>(h), dh < 0)};
        for (int64_t i = 0; i < w; ++i) {
            const int64_t x = dw > 0 ? dx + i : dx - i;
            const int64_t srcX = sx + int64_t{StretchSourceIndex(StretchAxis::Horizontal, static_cast<int32_t>(i),
                                                                 sw, static_cast<int32_t>(w), dw < 0)};
            if (x < 0 || x >= dst.Width() || y < 0 || y >= dst.Height())
                continue;
            if (clip && !clip->Contains(static_cast<int32_t>(x), static_cast<int32_t>(y)))
                continue;
            dst.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                         source.Pixel(static_cast<int32_t>(srcX), static_cast<int32_t>(srcY)));
        }
    }
}
