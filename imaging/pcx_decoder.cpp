// ZSoft Paintbrush (.pcx, .pcc, .scr): 1 to 8 bits a pixel in 1 to 4 planes, run-length
// encoded scan lines; 256-colour pictures keep their palette after the pixels.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/picture_builder.h"

namespace imaging {

namespace {

using Palette = std::array<std::array<uint8_t, 3>, 256>;  // r, g, b

// The 16 colours of the EGA, for files that carry no palette of their own.
constexpr uint8_t kEga[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
                                 {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
                                 {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                 {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

}  // namespace

bool SniffPcx(std::span<const uint8_t> data)
{
    if (data.size() < 128 || data[0] != 0x0A || data[1] > 5 || data[2] > 1 || data[64] != 0)
        return false;
    const uint8_t bits = data[3], planes = data[65];
    return (bits == 1 || bits == 2 || bits == 4 || bits == 8) && planes >= 1 && planes <= 4;
}

Picture DecodePcx(const DecodeSource& source)
{
    ByteReader in(source.data, "PCX");
    const uint8_t maker = in.U8();
    const uint8_t version = in.U8();
    const uint8_t encoding = in.U8();
    const uint8_t bits = in.U8();
    const int64_t xmin = in.U16LE(), ymin = in.U16LE(), xmax = in.U16LE(), ymax = in.U16LE();
    in.Skip(4);
    std::span<const uint8_t> headerPalette = in.Bytes(48);
    in.Skip(1);
    const uint8_t planes = in.U8();
    const uint16_t bytesPerLine = in.U16LE();
    in.Seek(128);
    if (maker != 0x0A || encoding > 1)
        Fail("Invalid PCX signature");
    const int depth = bits * planes;
    if (!((bits == 8 && (planes == 1 || planes == 3 || planes == 4)) || (bits == 1 && planes >= 1 && planes <= 4) ||
          ((bits == 2 || bits == 4) && planes == 1)))
        Fail("Unsupported PCX format (" + std::to_string(bits) + " bits, " + std::to_string(planes) + " planes)");
    const int64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    CheckPictureSize("PCX", width, height);
    if (static_cast<int64_t>(bytesPerLine) * 8 < width * bits)
        Fail("Invalid PCX header (line too short)");

    Palette palette{};
    if (depth <= 4) {
        bool blank = true;
        for (uint8_t b : headerPalette)
            blank &= b == 0;
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c)
                palette[i][c] = version == 3 || blank ? kEga[i][c] : headerPalette[i * 3 + c];
        if (depth == 1) {
            palette[0] = {0, 0, 0};
            palette[1] = {255, 255, 255};
        }
    } else if (planes == 1) {
        // 256 colours: the palette is the last 769 bytes, a 12 then 256 r, g, b.
        const size_t size = source.data.size();
        if (size < 128 + 769 || source.data[size - 769] != 0x0C)
            Fail("Truncated PCX data (no 256-colour palette)");
        std::memcpy(palette.data(), source.data.data() + size - 768, 768);
    }

    // The scan lines: every plane of a line in turn, bytesPerLine bytes each; runs may
    // cross from one line to the next.
    const size_t lineBytes = static_cast<size_t>(bytesPerLine) * planes;
    // A run packet gives at most 63 bytes for its 2: no smaller file can hold the picture.
    if (in.Remaining() < (encoding ? lineBytes * static_cast<size_t>(height) / 63 * 2 : lineBytes * height))
        in.Truncated();
    // Made once the file is known to hold the rows: a picture kept whole is allocated here.
    PictureBuilder builder("PCX", RowShape{width, height}, source.fit);
    std::vector<uint8_t> line(lineBytes);
    uint8_t runValue = 0;
    int runLeft = 0;
    for (int64_t y = 0; y < height; ++y) {
        for (size_t i = 0; i < lineBytes; ++i) {
            if (encoding == 0) {
                line[i] = in.U8();
                continue;
            }
            if (!runLeft) {
                const uint8_t b = in.U8();
                if (b >= 0xC0) {
                    runLeft = b & 0x3F;
                    runValue = in.U8();
                } else {
                    runLeft = 1;
                    runValue = b;
                }
                if (!runLeft) {  // a run of zero length
                    --i;
                    continue;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        if (!builder.WantsNextRow()) {
            builder.AddRow(nullptr, 3, ChannelOrder::Bgr);
            continue;
        }
        uint8_t* const row = builder.BgrTarget();
        uint8_t* out = row;
        for (int64_t x = 0; x < width; ++x, out += 3) {
            if (bits == 8 && planes >= 3) {
                out[2] = line[static_cast<size_t>(x)];
                out[1] = line[bytesPerLine + static_cast<size_t>(x)];
                out[0] = line[2 * static_cast<size_t>(bytesPerLine) + static_cast<size_t>(x)];
                continue;
            }
            int index = 0;
            if (planes == 1) {
                const size_t bit = static_cast<size_t>(x) * bits;
                index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            } else {
                for (int plane = 0; plane < planes; ++plane)
                    index |= ((line[plane * bytesPerLine + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1) << plane;
            }
            const auto& c = palette[static_cast<size_t>(index)];
            out[0] = c[2], out[1] = c[1], out[2] = c[0];
        }
        builder.AddRow(row, 3, ChannelOrder::Bgr);
    }
    return builder.Finish();
}

}  // namespace imaging
