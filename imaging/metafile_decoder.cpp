// Metafiles: vector drawings rendered at their own size on white by the players of
// imaging/metafile/.
#include <cstring>
#include <stdexcept>
#include <string>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/metafile/players.h"

namespace imaging {

bool SniffWmf(std::span<const uint8_t> data)
{
    static constexpr uint8_t kPlaceable[4] = {0xD7, 0xCD, 0xC6, 0x9A};
    if (data.size() >= 4 && std::memcmp(data.data(), kPlaceable, 4) == 0)
        return true;
    // A bare metafile header: type 1 or 2, header size 9 words, version 0x100 or 0x300.
    return data.size() >= 18 && (data[0] == 1 || data[0] == 2) && data[1] == 0 && data[2] == 9 && data[3] == 0 &&
           data[4] == 0 && (data[5] == 1 || data[5] == 3);
}

bool SniffEmf(std::span<const uint8_t> data)
{
    return data.size() >= 44 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0 &&
           std::memcmp(data.data() + 40, " EMF", 4) == 0;
}

namespace {

// A drawing whose shapes or bitmaps outgrow what the drawing layer takes is bad input, told
// as any other.
template <typename Play>
Picture Played(const char* format, Play play)
{
    try {
        return play();
    } catch (const std::length_error& error) {
        throw DecodeError(std::string("Invalid ") + format + " data: " + error.what());
    }
}

}  // namespace

Picture DecodeWmf(const DecodeSource& source)
{
    return Played("WMF", [&] { return metafile::PlayWmf(source.data); });
}

Picture DecodeEmf(const DecodeSource& source)
{
    return Played("EMF", [&] { return metafile::PlayEmf(source.data); });
}

}  // namespace imaging
