#pragma once
// The region builders of the speckle, random square, blind and strip effects
// (transitions/effects_speckles_blinds.cpp). Each returns a new region; the caller owns it.
#include <cstdint>

#include "graphics/region.h"

// A solid part of extent A (rows) or B (columns) with specks scattered in a zone ahead
// of its edge, drawn from platform::Rng() band by band, rows first. RowKind and
// ColumnKind 0..2 (0 = no pass): 1 from the right (bottom), 2 from the left (top).
Region SpeckleRegion(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColumnKind);

// Squares of side 2d centred on a grid of spacing d, each present with probability P
// percent (one draw per grid point, columns outer, rows inner).
Region RandomSquaresRegion(int32_t W, int32_t H, int32_t P);

// When a strip pattern stops: before each rectangle (the first included) the test is
// made against Limit; a pattern stops at the first rectangle that fails it.
enum class StripTest : uint8_t {
    LeftBelow,          // Left < Limit
    TopBelow,           // Top < Limit
    RightNotNegative,   // Right >= 0
    BottomNotNegative,  // Bottom >= 0
};

// The union of Start and its copies shifted by (DX, DY) again and again while Test
// holds. A zero shift gives Start alone (its copies would all be the same rectangle).
Region StripRegion(const TRect& Start, int32_t DX, int32_t DY, StripTest Test, int32_t Limit);
