#pragma once
// The two metafile players: the bytes of a whole file to the picture they draw, at the
// file's own size on a white background. Throw DecodeError naming the format.
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/picture.h"

namespace imaging::metafile {

Picture PlayWmf(std::span<const uint8_t> data);
Picture PlayEmf(std::span<const uint8_t> data);

// Windows-1252 bytes as Unicode code points, as 8-bit text records are drawn.
std::vector<char32_t> AnsiText(std::span<const uint8_t> bytes);

}  // namespace imaging::metafile
