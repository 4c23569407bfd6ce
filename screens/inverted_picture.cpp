/*
 * Complements every byte in place, and reads a picture file whole with its stored inversion
 * undone.
 */
#include "screens/inverted_picture.h"

#include "imaging/format_registry.h"

void InvertBytes(std::vector<uint8_t>& bytes)
{
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(~b);
}

std::vector<uint8_t> ReadInvertedFile(const std::string& Source)
{
    std::vector<uint8_t> bytes = imaging::ReadPictureFile(Source);
    InvertBytes(bytes);
    return bytes;
}
