#pragma once
// Pictures stored with every byte inverted (the saver's ImageEncrypt). Inverting is its own
// inverse, so the same routine stores and restores a picture.
//
// The slideshow restores a picture into memory and decodes it from there: no copy of the
// picture is ever written to disk.
#include <cstdint>
#include <string>
#include <vector>

// Every byte replaced by its bitwise complement, in place.
void InvertBytes(std::vector<uint8_t>& bytes);

// The whole of Source with every byte inverted. Throws imaging::DecodeError when Source
// cannot be read (or is larger than any picture we take).
std::vector<uint8_t> ReadInvertedFile(const std::string& Source);
