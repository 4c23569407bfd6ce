#pragma once
// Band patterns are written once, in row terms (a along a band, c across the bands), and
// laid as rows or, with the axes exchanged, as columns. Private to the region builders
// of the band effects.
#include <cstdint>
#include <vector>

#include "graphics/rect.h"

struct BandAxis {
    bool Columns;
    std::vector<TRect>& Out;

    // The rectangle from (a0, c0) to (a1, c1) in row terms, laid on the picture.
    TRect Lay(int32_t a0, int32_t c0, int32_t a1, int32_t c1) const
    {
        return Columns ? TRect{c0, a0, c1, a1} : TRect{a0, c0, a1, c1};
    }
    void Add(int32_t a0, int32_t c0, int32_t a1, int32_t c1) const { Out.push_back(Lay(a0, c0, a1, c1)); }
};
