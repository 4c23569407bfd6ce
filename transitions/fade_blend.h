#pragma once
// The cross-fade of effect 118: every byte of the frame becomes
//
//     screen byte * (100 - P) div 100 + picture byte * P div 100
//
// with the two terms divided separately, so the result never exceeds 255 and equal
// old and new pixels lose up to one step in the middle of the fade (255 at P = 50 gives
// 127 + 127 = 254). Savers were tuned with that dip; it is kept.
#include <cstdint>

#include "graphics/bitmap.h"

// Blends Picture into Screen with weight P percent (0..100, clamped), over the rows and pixels
// both bitmaps have. Whole rows at a time in integer vector arithmetic; the same bytes
// as FadeBlendReference. IMAGESAVER_REFERENCE selects the reference instead.
void FadeBlend(Bitmap& Screen, const Bitmap& Picture, int32_t P);

// The rule byte by byte, as it is written above: what FadeBlend is tested against.
void FadeBlendReference(Bitmap& Screen, const Bitmap& Picture, int32_t P);
