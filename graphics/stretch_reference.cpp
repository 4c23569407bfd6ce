// The stretched copy one pixel at a time, written to read like the rule it implements.
// Slow on purpose; stretch.cpp must give the same pixels.
#include "graphics/stretch.h"

#include <cstdlib>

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

void StretchCopyReference(Bitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                          const Bitmap& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                          const Region* clip)
{
    if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0)
        return;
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
            if (srcX < 0 || srcX >= source.Width() || srcY < 0 || srcY >= source.Height())
                continue;  // no source: the destination keeps its pixel
            dst.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                         source.Pixel(static_cast<int32_t>(srcX), static_cast<int32_t>(srcY)));
        }
    }
}
