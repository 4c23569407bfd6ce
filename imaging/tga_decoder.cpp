// Truevision TGA (.tga, .vda, .icb, .vst, .win): colour-mapped, true-colour and grey
// pictures, uncompressed or run-length, 8 to 32 bits a pixel, any origin corner.
#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

// Fields run blue, green, red, alpha, the order of 24- and 32-bit TGA pixel bytes, so ReadColour
// can copy those bytes straight across.
struct Bgra {
    uint8_t b, g, r, a;
};

// A 15/16-bit pixel: x RRRRR GGGGG BBBBB, stored little-endian; the top bit is the alpha bit.
Bgra From16(uint16_t v)
{
    // Widens five bits to eight by repeating the top bits in the low ones: 31 gives 248 | 7 = 255,
    // and 16 gives 128 | 4 = 132.
    auto scale = [](int five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
    return {scale(v & 31), scale(v >> 5 & 31), scale(v >> 10 & 31), static_cast<uint8_t>(v & 0x8000 ? 255 : 0)};
}

// Reads one pixel or colour-map entry of the given size. 24-bit colours come out opaque, and any
// size other than 15, 16, 24 or 32 ends in Fail.
Bgra ReadColour(ByteReader& in, int bits)
{
    switch (bits) {
    case 15:
    case 16:
        return From16(in.U16LE());
    case 24: {
        std::span<const uint8_t> p = in.Bytes(3);
        return {p[0], p[1], p[2], 255};
    }
    case 32: {
        std::span<const uint8_t> p = in.Bytes(4);
        return {p[0], p[1], p[2], p[3]};
    }
    default:
        Fail("Unsupported TGA colour size " + std::to_string(bits));
    }
}

}  // namespace

bool SniffTga(std::span<const uint8_t> data)
{
    // Only TGA 2.0 files carry a signature, in their footer.
    static constexpr char kFooter[] = "TRUEVISION-XFILE.";
    // The 18 bytes compared are the 17 characters of kFooter plus its terminating NUL, which must
    // be the file's last bytes.
    return data.size() >= 44 && std::memcmp(data.data() + data.size() - 18, kFooter, 18) == 0;
}

Picture DecodeTga(const DecodeSource& source)
{
    ByteReader in(source.data, "TGA");
    const uint8_t idLength = in.U8();
    const uint8_t mapType = in.U8();
    const uint8_t type = in.U8();
    const uint16_t mapFirst = in.U16LE();
    const uint16_t mapLength = in.U16LE();
    const uint8_t mapBits = in.U8();
    in.Skip(4);
    const uint16_t width = in.U16LE();
    const uint16_t height = in.U16LE();
    const uint8_t bits = in.U8();
    const uint8_t descriptor = in.U8();

    // The low three bits give the kind and bit 8 marks run-length, so type 10 is run-length true
    // colour; types above 11 are rejected.
    const int kind = type & 7;  // 1 mapped, 2 true colour, 3 grey
    const bool rle = type & 8;
    if (type > 11 || kind == 0 || kind > 3 || mapType > 1)
        Fail("Unsupported TGA image type " + std::to_string(type));
    if ((kind == 1 && (mapType != 1 || (bits != 8 && bits != 16))) || (kind == 3 && bits != 8 && bits != 16) ||
        (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
        Fail("Invalid TGA header");
    CheckPictureSize("TGA", width, height);

    // The image ID comes straight after the header and is skipped; the colour map, if any, follows
    // it.
    in.Skip(idLength);
    std::vector<Bgra> map;
    if (mapType == 1) {
        map.resize(mapLength);
        for (Bgra& c : map)
            c = ReadColour(in, mapBits);
    }

    // The low four bits count alpha bits; bits 4 and 5 give the corner where the first stored
    // pixel goes.
    const int alphaBits = descriptor & 15;
    const bool rightToLeft = descriptor & 0x10;
    const bool topDown = descriptor & 0x20;
    // Uncompressed pixels are all in the file; run-length packets hold at most 128 each.
    const size_t pixelBytes = static_cast<size_t>((bits + 7) / 8);
    // For a 256×256 run-length picture at 24 bits, 65536 / 128 = 512 packets of 1 + 3 bytes give a
    // minimum of 2048 bytes.
    const size_t minimumBytes = rle ? static_cast<size_t>(width) * height / 128 * (1 + pixelBytes)
                                    : static_cast<size_t>(width) * height * pixelBytes;
    if (in.Remaining() < minimumBytes)
        in.Truncated();
    Picture p = NewPicture("TGA", width, height, true);

    auto readPixel = [&]() -> Bgra {
        if (kind == 3) {
            if (bits == 8) {
                const uint8_t v = in.U8();
                return {v, v, v, 255};
            }
            const uint16_t v = in.U16LE();  // grey, then alpha
            const uint8_t grey = static_cast<uint8_t>(v & 0xFF);
            return {grey, grey, grey, static_cast<uint8_t>(v >> 8)};
        }
        if (kind == 1) {
            // Indices count from mapFirst: with mapFirst 16, a stored 20 picks entry 4. Indices
            // outside the map give opaque black.
            const int index = (bits == 16 ? in.U16LE() : in.U8()) - mapFirst;
            return index >= 0 && index < static_cast<int>(map.size()) ? map[static_cast<size_t>(index)]
                                                                       : Bgra{0, 0, 0, 255};
        }
        return ReadColour(in, bits);
    };

    const size_t total = static_cast<size_t>(width) * height;
    bool anyCover = false;
    Bgra run{};
    // These counts carry over between rows, so one packet may cover the end of a row and the start
    // of the next.
    int runLeft = 0, rawLeft = 0;
    for (size_t i = 0; i < total; ++i) {
        Bgra c;
        if (!rle) {
            c = readPixel();
        } else {
            // A new packet is read only when the last one is used up: 0x83 repeats one pixel 4
            // times, and 0x03 is followed by 4 stored pixels.
            if (!runLeft && !rawLeft) {
                const uint8_t packet = in.U8();
                if (packet & 0x80) {
                    runLeft = (packet & 0x7F) + 1;
                    run = readPixel();
                } else {
                    rawLeft = packet + 1;
                }
            }
            if (runLeft) {
                c = run;
                --runLeft;
            } else {
                c = readPixel();
                --rawLeft;
            }
        }
        // i counts pixels in stored order. Rows are flipped unless topDown, and columns are
        // mirrored when rightToLeft: at width 10, column 0 lands at x 9.
        const size_t row = i / width, col = i % width;
        const int32_t y = static_cast<int32_t>(topDown ? row : height - 1 - row);
        const int32_t x = static_cast<int32_t>(rightToLeft ? width - 1 - col : col);
        uint8_t* out = p.Pixels.Row(y) + 3 * x;
        out[0] = c.b, out[1] = c.g, out[2] = c.r;
        p.Alpha[static_cast<size_t>(y) * width + x] = c.a;
        anyCover |= c.a != 0;
    }
    // Only 32-bit (and 16-bit with its attribute bit) pixels can carry coverage, and many
    // writers leave it zero without meaning "invisible": such pictures are opaque.
    const bool pixelsHaveAlpha = bits == 32 || (bits == 16 && kind != 1) || (kind == 1 && (mapBits == 32 || mapBits == 16));
    // Even when alpha is dropped, every pixel's colour has already been written, so the picture
    // keeps its colours.
    if (!pixelsHaveAlpha || alphaBits == 0 || !anyCover)
        p.Alpha.clear();
    return p;
}

}  // namespace imaging
