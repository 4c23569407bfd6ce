#pragma once
// Pictures stored sideways or mirrored: cameras and scanners record how the stored rows
// must be turned to stand upright (EXIF and TIFF use the same eight values), and the
// decoders turn them at decode so the show never sees a sideways photo.
#include <cstdint>
#include <span>
#include <utility>

#include "imaging/picture.h"

namespace imaging {

// Turns the picture as orientation value 1..8 asks (1 as stored, 2 mirrored left to right,
// 3 turned half round, 4 mirrored top to bottom, 5 transposed, 6 turned a quarter
// clockwise, 7 transversed, 8 turned a quarter counter-clockwise); 5..8 swap width and
// height. The alpha plane follows. Other values leave the picture as it is.
void ApplyOrientation(Picture& picture, int orientation);

// Where the upright picture's pixel (x, y) lies in the stored one, w x h as stored, for
// orientation 1..8.
std::pair<int32_t, int32_t> StoredPoint(int orientation, int32_t x, int32_t y, int32_t w, int32_t h);

// The orientation an EXIF block gives (the APP1 payload after "Exif\0\0", or the block of
// a PNG eXIf chunk: a TIFF header and its directories); 1 when it gives none or cannot be
// read.
int ExifOrientation(std::span<const uint8_t> exifBlock);

// The orientation an EXIF item of a HEIF or AVIF file gives: a four-byte offset to the
// TIFF header, then the block (a writer that leaves the offset out is read as well); 1
// when it gives none.
int ExifItemOrientation(std::span<const uint8_t> item);

}  // namespace imaging
