#pragma once
// The device-independent bitmap shared by BMP/DIB/RLE files and by the images inside icons.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/picture.h"

namespace imaging {

// dib starts at the info header. pixelOffset is where the pixels start, counted from the
// start of dib; 0 means right after the header and the palette. An icon image has twice its
// height in the header: the colour rows, then a 1-bit AND mask that marks transparent
// pixels (32-bit icons carry alpha instead). format names the file format in errors.
Picture DecodeDib(std::span<const uint8_t> dib, size_t pixelOffset, bool icon, const char* format);

// The number of pixels the DIB's header claims (width times height, each side taken as
// it stands), so that a caller can count the cost before decoding; 0 when the header
// cannot be read.
int64_t DibPixels(std::span<const uint8_t> dib);

}  // namespace imaging
