#pragma once
// The region builders of the bar, criss-cross and uneven shred effects
// (transitions/effects_bars_shreds.cpp). Each returns a new region; the caller owns it.
#include <cstdint>

#include "graphics/region.h"

// Bars in bands 5 pixels high (row pass) and 5 pixels wide (column pass). A and B are
// the horizontal and vertical extents of the bars, Snap the distance within which a
// first-phase bar jumps to its full length. RowKind and ColumnKind 0..5 (0 = no pass):
// 1 both sets from the right (bottom), 2 both from the left (top), 4 the first set from
// the left (top) and the second from the right (bottom), 5 the reverse, 3 a single
// phase with the sets growing from opposite sides.
Region BarsRegion(int32_t A, int32_t B, int32_t W, int32_t H, int32_t Snap, int32_t RowKind, int32_t ColumnKind);

// Overlapping bands whose ends are moved by random offsets drawn from platform::Rng(),
// r1..r4 per band in that order, rows first. RowKind and ColumnKind 0..4 (0 = no pass):
// 1 from the right (bottom), 2 from the left (top), 3 out from the middle line, 4 in to it.
Region ShredRegion(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColumnKind);
