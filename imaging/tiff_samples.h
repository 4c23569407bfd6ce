#pragma once
// TIFF pictures that libtiff's RGBA reader refuses: samples of any width up to 64 bits,
// integer or floating point, and CIE Lab. Read strip by strip (or tile by tile) and scaled
// to 8 bits here.
#include <tiffio.h>

#include <cstddef>
#include <string>

#include "imaging/picture.h"

namespace imaging {

// True when the picture is one ReadTiffSamples reads and libtiff's RGBA reader does not
// read as well: floating-point or signed samples, unsigned widths other than 1, 2, 4, 8
// and 16, Lab, grey with alpha. Grey, RGB and Lab only, each with or without alpha.
bool NeedsSampleReader(TIFF* tif);

// Reads the picture into picture, in stored row order (the caller applies the
// orientation). fileBytes is the size of the file, which bounds what its strips or tiles
// can hold whatever their byte counts claim. False when libtiff fails to read a strip or
// tile: its own message went to the caller's error handler. Throws DecodeError for layouts
// it cannot read, and for strips or tiles that cannot hold the picture.
bool ReadTiffSamples(TIFF* tif, uint32_t width, uint32_t height, size_t fileBytes, Picture& picture);

}  // namespace imaging
