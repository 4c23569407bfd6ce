#pragma once
// Resampling by area: every destination pixel is the average of the source area it covers,
// partly covered source pixels counting by the part they give (a box filter). Shrinking
// this way keeps fine detail as its average (a one-pixel checkerboard becomes grey) where
// the platform's stretched copy drops rows and columns and makes fences and text shimmer.
// Used only where a picture is fitted to the screen on request; the effects' own copies
// keep the platform's exact rule (graphics/stretch.h).
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/bitmap.h"

// src resampled to width x height (each at least 1); an empty src gives a black bitmap.
// Exact to within one level per channel of the true area average.
Bitmap AreaScale(const Bitmap& src, int32_t width, int32_t height);
// The same for the part of src inside from (cut to src's bounds).
Bitmap AreaScale(const Bitmap& src, const TRect& from, int32_t width, int32_t height);

// The same resampling fed one source row at a time, top to bottom, so that a decoder can
// shrink a picture as it reads it: only the destination and a few rows of sums are held
// (two when shrinking), never the whole source. AreaScale is this fed every row.
class AreaShrinker {
public:
    AreaShrinker(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height);
    AreaShrinker(const AreaShrinker&) = delete;
    AreaShrinker& operator=(const AreaShrinker&) = delete;

    // The next source row: sourceWidth pixels, 3 bytes each, blue first.
    void AddRow(const uint8_t* bgr);
    // The destination; rows not reached (fewer source rows given) stay black.
    Bitmap Take() { return std::move(m_dst); }

private:
    // The source pixels one destination pixel covers along an axis, with their weights.
    struct Taps {
        std::vector<int32_t> first;    // per destination pixel: its first source pixel
        std::vector<int32_t> count;    // per destination pixel: how many
        std::vector<int32_t> offset;   // per destination pixel: where its weights start
        std::vector<uint16_t> weight;  // each destination pixel's weights sum to 1 << 14
    };
    static Taps AxisTaps(int32_t s, int32_t d);
    void Across(const uint8_t* bgr);
    void EmitRow(int32_t y);

    Taps m_tx, m_ty;
    Bitmap m_dst;
    int32_t m_sourceWidth, m_sourceHeight;
    int32_t m_row = 0;         // the next source row
    int32_t m_nextOut = 0;     // the next destination row to complete
    std::vector<uint16_t> m_across;  // the current source row, across, in 8.8 fixed point
    std::vector<std::vector<uint32_t>> m_sum;  // destination row j sums in slot j % size
};
