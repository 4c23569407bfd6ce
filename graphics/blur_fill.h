#pragma once
// The backdrop beside a picture that does not fill the screen: the picture itself, enlarged
// to cover the whole area (its centre kept, what overflows cut), blurred until only its
// colours remain and darkened so that the sharp picture in front stands out. A portrait on a
// landscape screen then sits on its own colours instead of two flat bands.
//
// Made on a reduced copy, so its cost hardly depends on the screen: the covered part of the
// picture is averaged by area down to about an eighth of the screen's sides, box-blurred three
// times across and three times down (together close to a Gaussian), darkened, and stretched
// bilinearly back to the screen's size.
#include <cstdint>

#include "graphics/bitmap.h"

// Levels of the backdrop, in 1/256 of the picture's: a little over half.
inline constexpr int32_t kBlurFillLevel = 141;

// The backdrop of picture for a width x height area (each at least 1); an empty picture
// gives a black one.
Bitmap BlurredFill(const Bitmap& picture, int32_t width, int32_t height);
