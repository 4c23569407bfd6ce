// Autodesk Animator pictures (.cel, .pic): a 32-byte header with the magic 0x9119, a
// 256-colour palette of 6-bit VGA values, then one byte a pixel, top row first.
#include <cstring>
#include <string>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

bool SniffAutodesk(std::span<const uint8_t> data)
{
    return data.size() >= 32 && data[0] == 0x19 && data[1] == 0x91 && data[10] == 8 && data[11] == 0;
}

Picture DecodeAutodesk(const DecodeSource& source)
{
    ByteReader in(source.data, "Autodesk");
    if (in.U16LE() != 0x9119)
        Fail("Invalid Autodesk signature");
    const uint16_t width = in.U16LE();
    const uint16_t height = in.U16LE();
    in.Skip(4);  // position on the screen
    const uint8_t depth = in.U8();
    const uint8_t compression = in.U8();
    if (depth != 8 || compression != 0)
        Fail("Unsupported Autodesk picture (depth " + std::to_string(depth) + ", compression " +
             std::to_string(compression) + ")");
    CheckPictureSize("Autodesk", width, height);
    in.Seek(32);
    uint8_t palette[256][3];
    for (auto& entry : palette)
        for (uint8_t& c : entry) {
            const int v = in.U8() & 63;
            c = static_cast<uint8_t>(v << 2 | v >> 4);
        }
    if (in.Remaining() < static_cast<size_t>(width) * height)
        in.Truncated();
    Picture p = NewPicture("Autodesk", width, height);
    for (int32_t y = 0; y < height; ++y) {
        std::span<const uint8_t> row = in.Bytes(width);
        uint8_t* out = p.Pixels.Row(y);
        for (size_t x = 0; x < width; ++x, out += 3) {
            const uint8_t* c = palette[row[x]];
            out[0] = c[2], out[1] = c[1], out[2] = c[0];
        }
    }
    return p;
}

}  // namespace imaging
