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

// Writes Source inverted to Dest, replacing it through a temporary file beside it (used
// by the tools that store pictures inverted). Throws when Source cannot be read; false
// when Dest could not be written (Dest is then left as it was).
bool InvertFile(const std::string& Source, const std::string& Dest);
