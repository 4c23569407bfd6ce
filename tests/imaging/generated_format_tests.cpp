// Formats ImageMagick cannot write, made byte by byte from their published layouts: each
// generator writes the colour pattern (or what the format can hold of it) and the decoder
// must give it back; a shortened file must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v big-endian into two bytes that must already exist in b, while
// Append16LE grows the buffer instead. For example, Put16BE(b, 26, 0xFFFE) sets b[26] = 0xFF and
// b[27] = 0xFE.
void Put16BE(Bytes& b, size_t at, int v) { b[at] = static_cast<uint8_t>(v >> 8), b[at + 1] = static_cast<uint8_t>(v); }
void Put16LE(Bytes& b, size_t at, int v) { b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8); }
void Append16LE(Bytes& b, int v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); }

// Checks the picture against the shared 5 x 3 table kColour, row y first. The size ASSERTs stop
// the test before the loops could read pixels outside a smaller picture.
void ExpectColourPattern(const Picture& p)
{
    ASSERT_EQ(p.Width(), 5);
    ASSERT_EQ(p.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(p.Pixels.Pixel(x, y), kColour[y][x]) << "(" << x << ", " << y << ")";
}

void ExpectShortenedFails(const Bytes& bytes, const char* extension)
{
    // Tries three prefixes cut with integer division: a 100-byte file is tried at 25, 50 and 75
    // bytes. Each prefix must throw DecodeError, and any other exception escapes and fails the
    // test.
    for (size_t n : {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4}) {
        try {
            DecodePicture(std::span(bytes.data(), n), extension);
            // This line is reached only when DecodePicture returned without throwing.
            ADD_FAILURE() << extension << " shortened to " << n << " bytes was read without error";
        } catch (const DecodeError& e) {
            // The error text must contain the name of the decoder registered for this extension,
            // so a failure raised by some other layer would not pass.
            EXPECT_NE(std::string(e.what()).find(FindPictureFormat(extension)->decoder->name), std::string::npos)
                << e.what();
        }
    }
}

std::filesystem::path ScratchDir()
{
    // Every generated-format test shares this directory, and create_directories simply returns
    // when it already exists.
    const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-generated";
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // The ofstream is a temporary, so it closes at the end of this statement and the file is
    // complete before a caller reads it back, as the CUT test does. Write failures are not
    // checked.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// --- Alias/Wavefront RLA -------------------------------------------------------------

// The colour pattern, rows bottom first; colour channels as literal runs, the matte (when
// asked) as one repeated run of coverage 200.
Bytes MakeRla(bool matte)
{
    // The header is 740 zero bytes. The per-row offset table is appended right after it, and then
    // the row data.
    Bytes b(740, 0);
    // Only right = 4 and top = 2 are written, and left and bottom stay 0, so the inclusive bounds
    // give the 5 x 3 pattern.
    for (size_t at : {0, 8}) {  // window and active window: left, right, bottom, top
        Put16BE(b, at + 2, 4);
        Put16BE(b, at + 6, 2);
    }
    Put16BE(b, 20, 3);
    // The fields at 22 and 662 are the only header values that change with matte.
    Put16BE(b, 22, matte ? 1 : 0);
    Put16BE(b, 26, 0xFFFE);
    std::memcpy(&b[580], "rgb", 3);
    Put16BE(b, 658, 8);
    Put16BE(b, 662, matte ? 8 : 0);
    // The table has 3 rows of 4-byte big-endian offsets, each filled in as its row is appended.
    // The first row starts at 740 + 12 = 752.
    const size_t table = b.size();
    b.resize(b.size() + 3 * 4);
    for (int row = 0; row < 3; ++row) {
        const uint32_t offset = static_cast<uint32_t>(b.size());
        for (int s = 0; s < 4; ++s)
            b[table + 4 * row + s] = static_cast<uint8_t>(offset >> (24 - 8 * s));
        // Row 0 in the file is the bottom of the picture, so it writes kColour[2].
        const int y = 2 - row;
        for (int c = 0; c < 3; ++c) {
            // This is the 16-bit big-endian length of the channel's encoded bytes: one count byte
            // plus five values.
            b.push_back(0), b.push_back(6);  // 6 encoded bytes follow
            // The count byte is -5, stored as 0xFB, and it is followed by the five literal values.
            b.push_back(static_cast<uint8_t>(-5));
            for (int x = 0; x < 5; ++x) {
                const TColor colour = kColour[y][x];
                b.push_back(c == 0 ? GetRValue(colour) : c == 1 ? GetGValue(colour) : GetBValue(colour));
            }
        }
        // Each matte row is 2 bytes: a count of 4 and the value 200. The test expects 15 alpha
        // values of 200, five per row, so count 4 repeats the value five times.
        if (matte) {
            b.push_back(0), b.push_back(2);
            b.push_back(4), b.push_back(200);
        }
    }
    return b;
}

TEST(GeneratedFormats, Rla)
{
    const Bytes plain = MakeRla(false);
    ExpectColourPattern(DecodePicture(plain, "rla"));
    ExpectShortenedFails(plain, "rla");
    // The same layout is decoded under the "rpf" extension, and the matte makes the picture carry
    // alpha.
    const Picture withMatte = DecodePicture(MakeRla(true), "rpf");
    ExpectColourPattern(withMatte);
    ASSERT_TRUE(withMatte.HasAlpha());
    EXPECT_EQ(withMatte.Alpha, std::vector<uint8_t>(15, 200));
    // Sniffing goes by the content alone, with no extension given.
    EXPECT_STREQ(SniffPictureFormat(plain)->name, "RLA");
    WriteFile(ScratchDir() / "colour.rla", plain);
}

// --- Autodesk Animator CEL / PIC -----------------------------------------------------

// Its palette holds 6-bit values: 0, 21, 42 and 63 stand for 0, 85, 170 and 255.
Bytes MakeCel()
{
    // The 32-byte header holds width 4 at offset 2 and height 2 at offset 4, which the test
    // asserts.
    Bytes b(32, 0);
    Put16LE(b, 0, 0x9119);
    Put16LE(b, 2, 4);
    Put16LE(b, 4, 2);
    b[10] = 8;
    // The palette has 256 entries of 3 bytes each; only entries 10 to 13 are set.
    Bytes palette(768, 0);
    const uint8_t entries[4][3] = {{63, 0, 0}, {0, 42, 21}, {21, 21, 63}, {63, 63, 63}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            palette[static_cast<size_t>(3 * (10 + i) + c)] = entries[i][c];
    b.insert(b.end(), palette.begin(), palette.end());
    // Row 0 uses indices 10 to 13 and row 1 uses them reversed, so the test reads row 1 mirrored
    // with 3 - x.
    for (uint8_t index : {10, 11, 12, 13, 13, 12, 11, 10})
        b.push_back(index);
    return b;
}

TEST(GeneratedFormats, AutodeskCelAndPic)
{
    const Bytes cel = MakeCel();
    for (const char* extension : {"cel", "pic"}) {
        const Picture p = DecodePicture(cel, extension);
        ASSERT_EQ(p.Width(), 4);
        ASSERT_EQ(p.Height(), 2);
        const TColor want[4] = {RGB(255, 0, 0), RGB(0, 170, 85), RGB(85, 85, 255), RGB(255, 255, 255)};
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(p.Pixels.Pixel(x, 0), want[x]);
            EXPECT_EQ(p.Pixels.Pixel(3 - x, 1), want[x]);
        }
    }
    ExpectShortenedFails(cel, "cel");
    EXPECT_STREQ(SniffPictureFormat(cel)->name, "Autodesk");
    WriteFile(ScratchDir() / "colour.cel", cel);
}

// --- Kodak Photo CD ------------------------------------------------------------------

// A Base picture whose left half is neutral grey (luma 100) and right half has red
// chroma (luma 100, C2 200); rotation is the header's quarter-turn code.
Bytes MakePcd(int rotation)
{
    // The picture data starts after 96 sectors of 2048 bytes, with the signature and the rotation
    // byte placed inside them.
    Bytes b(96 * 2048, 0);
    std::memcpy(&b[0x800], "PCD_IPI", 7);
    b[0xE02] = static_cast<uint8_t>(rotation);
    // The loop runs 256 times, and each pass writes 2304 bytes. The first 1536 are two luma rows
    // of 768. Then come 384 bytes of one chroma plane at 156, and 384 of the second at 137 for x <
    // 192 and 200 on the right, so each half-width chroma sample covers two luma columns.
    for (int y = 0; y < 512; y += 2) {
        b.insert(b.end(), 2 * 768, 100);
        b.insert(b.end(), 384, 156);
        for (int x = 0; x < 384; ++x)
            b.push_back(x < 192 ? 137 : 200);
    }
    return b;
}

TEST(GeneratedFormats, PhotoCdBasePicture)
{
    const Bytes pcd = MakePcd(0);
    const Picture p = DecodePicture(pcd, "pcd");
    ASSERT_EQ(p.Width(), 768);
    ASSERT_EQ(p.Height(), 512);
    // Grey: 1.3584 * 100. Red chroma: R = 135.84 + 1.8215 * 63, G = 135.84 - 0.509 * 1.8215 * 63.
    EXPECT_EQ(p.Pixels.Pixel(10, 10), RGB(136, 136, 136));
    // Here C2 is 200 - 137 = 63. R = 135.84 + 114.75 = 250.6, which gives 251, and G = 135.84 -
    // 58.41 = 77.4, which gives 77.
    EXPECT_EQ(p.Pixels.Pixel(700, 500), RGB(251, 77, 136));
    ExpectShortenedFails(pcd, "pcd");
    EXPECT_STREQ(SniffPictureFormat(pcd)->name, "PCD");

    // Code 1: turned a quarter counter-clockwise, so the red right half comes to the top.
    const Picture turned = DecodePicture(MakePcd(1), "pcd");
    // A quarter turn swaps the width and height.
    ASSERT_EQ(turned.Width(), 512);
    ASSERT_EQ(turned.Height(), 768);
    // The top-left now comes from the red half, and the grey left half ends up at the bottom.
    EXPECT_EQ(turned.Pixels.Pixel(10, 10), RGB(251, 77, 136));
    EXPECT_EQ(turned.Pixels.Pixel(10, 700), RGB(136, 136, 136));
}

// --- Dr. Halo CUT with its palette ---------------------------------------------------

// Indices 0..14 in the pattern's order; each row: a literal packet of 5, then the end.
Bytes MakeCut()
{
    Bytes b;
    // The header is width 5, height 3, then a 16-bit zero.
    Append16LE(b, 5);
    Append16LE(b, 3);
    Append16LE(b, 0);
    for (int y = 0; y < 3; ++y) {
        // Each row's byte count is 7: the packet byte, the five indices and the closing 0.
        Append16LE(b, 7);
        // The count 5 has its top bit clear, so it is a literal packet of 5 indices.
        b.push_back(5);
        for (int x = 0; x < 5; ++x)
            b.push_back(static_cast<uint8_t>(y * 5 + x));
        b.push_back(0);
    }
    return b;
}

// A Dr. Halo palette for the pattern's fifteen colours, in 0..255 steps.
Bytes MakePal()
{
    Bytes b(40, 0);
    b[0] = 'A', b[1] = 'H';
    Put16LE(b, 12, 14);
    Put16LE(b, 14, 255);
    Put16LE(b, 16, 255);
    Put16LE(b, 18, 255);
    std::memcpy(&b[20], "Dr. Halo", 8);
    // The entries are 16-bit little-endian R, G, B triples in index order i = 5y + x, the same
    // indices MakeCut writes.
    for (int i = 0; i < 15; ++i) {
        const TColor c = kColour[i / 5][i % 5];
        Append16LE(b, GetRValue(c));
        Append16LE(b, GetGValue(c));
        Append16LE(b, GetBValue(c));
    }
    return b;
}

TEST(GeneratedFormats, DrHaloCutTakesThePaletteBesideIt)
{
    const std::filesystem::path dir = ScratchDir();
    const Bytes cut = MakeCut();
    WriteFile(dir / "halo.cut", cut);
    WriteFile(dir / "halo.pal", MakePal());
    // Both files are written before loading, because LoadPicture finds halo.pal beside halo.cut by
    // path.
    ExpectColourPattern(LoadPicture(dir / "halo.cut"));

    // Without a palette the indices are grey levels over the range the picture uses.
    const Picture grey = DecodePicture(cut, "cut");
    EXPECT_EQ(grey.Pixels.Pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(grey.Pixels.Pixel(4, 2), RGB(255, 255, 255));
    // Index 7 maps to 7 * 255 / 14 = 127.5, shown as 127, with 0 giving black and 14 giving white.
    EXPECT_EQ(grey.Pixels.Pixel(2, 1), RGB(127, 127, 127));
    ExpectShortenedFails(cut, "cut");

    // A repeat packet (top bit set): 3 x 1, indices 3, 3, 1.
    const Bytes runs = {3, 0, 1, 0, 0, 0, 5, 0, 0x82, 3, 0x01, 1, 0};
    const Picture r = DecodePicture(runs, "cut");
    EXPECT_EQ(r.Pixels.Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(r.Pixels.Pixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(r.Pixels.Pixel(2, 0), RGB(85, 85, 85));
}

// --- Paint Shop Pro ------------------------------------------------------------------

namespace psp {

void Append32LE(Bytes& b, uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}

// Each block is "~BK", a zero byte, the 16-bit id, the 32-bit body length, then the body: a
// 10-byte header.
Bytes BlockOf(uint16_t id, const Bytes& body)
{
    Bytes b = {'~', 'B', 'K', 0};
    Append16LE(b, id);
    Append32LE(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The length counts its own 4 bytes, so 4 field bytes give a length of 8.
Bytes Chunk(const Bytes& fields)
{
    Bytes b;
    Append32LE(b, static_cast<uint32_t>(fields.size() + 4));
    b.insert(b.end(), fields.begin(), fields.end());
    return b;
}

// compression 1: run-length (every row one literal packet); 2: a zlib stream of stored blocks.
Bytes Pack(const Bytes& raw, int compression)
{
    Bytes out;
    if (compression == 1) {
        // Packets are a count byte n of at most 100, followed by n literal bytes. Raw channels
        // here are at most 24 bytes, so each channel is one packet.
        for (size_t i = 0; i < raw.size(); i += 100) {
            const size_t n = std::min<size_t>(100, raw.size() - i);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(i),
                       raw.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        return out;
    }
    // This is a zlib header followed by one final stored deflate block. LEN and its complement
    // NLEN are 16 bits each, so raw must stay at or below 65535 bytes.
    out = {0x78, 0x01, 0x01};
    Append16LE(out, static_cast<int>(raw.size()));
    Append16LE(out, static_cast<int>(~raw.size() & 0xFFFF));
    out.insert(out.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    // This is the Adler-32 checksum, appended big-endian. For raw = {1}: a = 2 and b = 2, giving
    // 00 02 00 02.
    for (uint8_t v : raw)
        a = (a + v) % 65521, b = (b + a) % 65521;
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>((b << 16 | a) >> s));
    return out;
}

Bytes Channel(uint16_t bitmapType, uint16_t channelType, const Bytes& raw, int compression)
{
    // The chunk records the packed size, then the unpacked size, the bitmap type and the channel
    // type. The packed bytes follow the chunk inside block 5.
    const Bytes packed = Pack(raw, compression);
    Bytes fields;
    Append32LE(fields, static_cast<uint32_t>(packed.size()));
    Append32LE(fields, static_cast<uint32_t>(raw.size()));
    Append16LE(fields, bitmapType);
    Append16LE(fields, channelType);
    Bytes body = Chunk(fields);
    body.insert(body.end(), packed.begin(), packed.end());
    return BlockOf(5, body);
}

// A raster layer at (left, top), w x h, rows padded to 4 bytes; colour(x, y) gives its
// pixels; mask, when not empty, its transparency row by row.
Bytes Layer(int left, int top, int w, int h, bool visible, TColor (*colour)(int, int), const Bytes& mask,
            int compression)
{
    Bytes fields;
    Append16LE(fields, 5);
    for (char ch : std::string("Layer"))
        fields.push_back(static_cast<uint8_t>(ch));
    fields.push_back(1);  // raster
    // The rectangle is written as left, top, right and bottom, followed by 0, 0, w, h.
    for (int v : {left, top, left + w, top + h, 0, 0, w, h})
        Append32LE(fields, static_cast<uint32_t>(v));
    fields.push_back(255);  // opacity
    fields.push_back(0);    // normal blend
    fields.push_back(visible ? 1 : 0);
    fields.insert(fields.end(), 2 + 32 + 3, 0);
    Append16LE(fields, 5);
    fields.insert(fields.end(), 40, 0);
    Bytes body = Chunk(fields);
    Bytes bitmapInfo;
    Append16LE(bitmapInfo, 1);
    // This count matches the channel blocks appended below: three colour channels, plus the mask
    // when one is given.
    Append16LE(bitmapInfo, mask.empty() ? 3 : 4);
    const Bytes info = Chunk(bitmapInfo);
    body.insert(body.end(), info.begin(), info.end());
    // Rows are padded to 4 bytes: width 5 gives a stride of 8 and width 2 a stride of 4. The white
    // layer's mask {255, 0, 0, 0} is its one padded row, so it keeps the left pixel and hides the
    // right one.
    const int stride = (w + 3) / 4 * 4;
    // Channel types 1, 2 and 3 take R, G and B, and padding bytes stay 0.
    for (int c = 1; c <= 3; ++c) {
        Bytes raw(static_cast<size_t>(stride * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TColor v = colour(x, y);
                raw[static_cast<size_t>(y * stride + x)] = c == 1 ? GetRValue(v) : c == 2 ? GetGValue(v) : GetBValue(v);
            }
        const Bytes ch = Channel(0, static_cast<uint16_t>(c), raw, compression);
        body.insert(body.end(), ch.begin(), ch.end());
    }
    if (!mask.empty()) {
        const Bytes ch = Channel(1, 0, mask, compression);
        body.insert(body.end(), ch.begin(), ch.end());
    }
    return BlockOf(4, body);
}

// The pattern as the background layer; over it a 2 x 1 white layer at (1, 1) whose mask
// hides its right pixel, and a hidden black layer.
Bytes MakePsp(int compression)
{
    Bytes b(32, 0);
    // The signature is 27 bytes at the start of a 32-byte zero-filled field. The two 16-bit words
    // after it follow the field.
    std::memcpy(b.data(), "Paint Shop Pro Image File\n\x1a", 27);
    Append16LE(b, 5);
    Append16LE(b, 0);
    Bytes attributes;
    // The image attributes give width 5 and height 3, which the test asserts.
    Append32LE(attributes, 5);
    Append32LE(attributes, 3);
    attributes.insert(attributes.end(), 9, 0);
    Append16LE(attributes, compression);
    Append16LE(attributes, 24);
    attributes.insert(attributes.end(), 20, 0);
    const Bytes image = BlockOf(0, Chunk(attributes));
    b.insert(b.end(), image.begin(), image.end());
    // The lambdas capture nothing, so they convert to the plain function pointer that Layer takes.
    Bytes layers = Layer(0, 0, 5, 3, true, [](int x, int y) { return kColour[y][x]; }, {}, compression);
    const Bytes white = Layer(1, 1, 2, 1, true, [](int, int) { return clWhite; }, {255, 0, 0, 0}, compression);
    // Composing must skip this layer because it is not visible, or every pixel would come out
    // black.
    const Bytes hidden = Layer(0, 0, 5, 3, false, [](int, int) { return clBlack; }, {}, compression);
    layers.insert(layers.end(), white.begin(), white.end());
    layers.insert(layers.end(), hidden.begin(), hidden.end());
    const Bytes bank = BlockOf(3, layers);
    b.insert(b.end(), bank.begin(), bank.end());
    return b;
}

}  // namespace psp

TEST(GeneratedFormats, PaintShopProComposesItsVisibleLayers)
{
    for (int compression : {1, 2}) {
        const Bytes file = psp::MakePsp(compression);
        const Picture p = DecodePicture(file, "psp");
        ASSERT_EQ(p.Width(), 5);
        ASSERT_EQ(p.Height(), 3);
        EXPECT_FALSE(p.HasAlpha());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(p.Pixels.Pixel(x, y), x == 1 && y == 1 ? clWhite : kColour[y][x])
                    << "(" << x << ", " << y << ") compression " << compression;
        ExpectShortenedFails(file, "psp");
        EXPECT_STREQ(SniffPictureFormat(file)->name, "PSP");
        WriteFile(ScratchDir() / ("layers-" + std::to_string(compression) + ".psp"), file);
    }
}

}  // namespace
