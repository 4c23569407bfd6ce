#pragma once
// A bitmap as a 24-bit PNG file, for the authors' tools and the tests.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "graphics/bitmap.h"

namespace imaging {

// Throws DecodeError (the picture error type) when libpng refuses the bitmap.
std::vector<uint8_t> EncodePng(const Bitmap& bitmap);

// Writes EncodePng's bytes to file; throws DecodeError when it cannot be written.
void SavePng(const Bitmap& bitmap, const std::filesystem::path& file);

}  // namespace imaging
