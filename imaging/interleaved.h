#pragma once
// Pixel rows as the decoding libraries hand them out (three or four bytes a pixel, red or
// blue first), copied into a picture's bitmap and, when it has one, its alpha plane.
#include <cstddef>
#include <cstdint>

#include "imaging/picture.h"

namespace imaging {

enum class ChannelOrder { Rgb, Bgr };

// rows: picture.Height() rows of picture.Width() pixels, stride bytes apart; channels 3 or
// 4 (the fourth is the coverage, kept only when the picture has an alpha plane).
void CopyInterleavedRows(Picture& picture, const uint8_t* rows, size_t stride, int channels, ChannelOrder order);

// Drops the alpha plane when every pixel is opaque, so that the picture is handled as an
// opaque one (a composited animation frame carries coverage whether it needs it or not).
void DropOpaqueAlpha(Picture& picture);

}  // namespace imaging
