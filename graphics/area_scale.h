#pragma once
// Resampling by area: every destination pixel is the average of the source area it covers,
// partly covered source pixels counting by the part they give (a box filter). Shrinking
// this way keeps fine detail as its average (a one-pixel checkerboard becomes grey) where
// the platform's stretched copy drops rows and columns and makes fences and text shimmer.
// Used only where a picture is fitted to the screen on request; the effects' own copies
// keep the platform's exact rule (graphics/stretch.h).
#include <cstdint>

#include "graphics/bitmap.h"

// src resampled to width x height (each at least 1); an empty src gives a black bitmap.
// Exact to within one level per channel of the true area average.
Bitmap AreaScale(const Bitmap& src, int32_t width, int32_t height);
