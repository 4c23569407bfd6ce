#pragma once
// Stretched copies between 24-bit bitmaps with colour-on-colour semantics: enlarging
// repeats whole rows and columns, shrinking drops them, no smoothing. Stands in for
// StretchBlt with SRCCOPY in COLORONCOLOR mode (and for a plain Draw when the extents
// are equal).
//
// A negative destination extent mirrors that axis; a source rectangle reaching outside
// src is cut to it and the destination shrinks in proportion; nothing outside src is
// read and nothing outside dst (or outside clip, when given) is written. dst and src may
// be the same bitmap: the copy then behaves as if the whole source was read first.
#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/region.h"

void StretchCopy(Bitmap& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 const Bitmap& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                 const Region* clip = nullptr);

// Copies src unscaled with its top-left corner at (dx, dy), only inside clip.
// Stands in for Canvas.Draw with a clip region selected.
void DrawThroughRegion(Bitmap& dst, int32_t dx, int32_t dy, const Bitmap& src, const Region& clip);
