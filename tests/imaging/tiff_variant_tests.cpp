// TIFF variants written with libtiff at test time: sample widths and formats, planes,
// tiles, byte orders, BigTIFF, Lab, orientations, and a palette file cut short.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"
#include "tests/imaging/orientation_cases.h"

using namespace imaging;
using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Describes one file for WriteTiff. The defaults give the 5 x 3 picture that ExpectPattern checks:
// three 8-bit unsigned samples per pixel, interleaved, top-left orientation, written in the
// machine's byte order as one-row strips.
struct Spec {
    uint32_t width = 5, height = 3;
    uint16_t spp = 3, bits = 8, format = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_RGB;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    bool separate = false;
    const char* mode = "w";  // "wb" big-endian, "w8" BigTIFF
    uint32_t tile = 0;       // square tiles of this side; 0: strips of one row
    uint16_t extra = 0;      // EXTRASAMPLE_* of one extra sample, when spp has one
    // The red, green and blue tables, each a third of the vector. WriteTiff splits it into three
    // equal runs, so its size must be a multiple of three.
    std::vector<uint16_t> colourMap;
};

// IEEE half precision of a value in 0..1 (normal numbers and zero are all we write).
uint16_t ToHalf(double v)
{
    // Zero and anything below it map to the all-zero pattern, which is +0 in half precision.
    if (v <= 0)
        return 0;
    int exponent;
    // A worked value: v = 0.5 gives mantissa 0.5 and exponent 0, so the result is (0 + 14) << 10 |
    // (1024 - 1024) = 0x3800. That is 2^-1 under the half-precision bias of 15.
    const double mantissa = std::frexp(v, &exponent);  // v = mantissa * 2^exponent, mantissa in [0.5, 1)
    // mantissa * 2048 lies in [1024, 2048). Taking off 1024 drops the implicit leading bit and
    // leaves the 10 stored fraction bits. The exponent + 14 is the exponent of the value as 1.f *
    // 2^(exponent - 1) plus the bias of 15.
    return static_cast<uint16_t>((exponent + 14) << 10 | (std::lround(mantissa * 2048) - 1024));
}

// One sample in the file's representation, appended at bit position *bit of row.
void PutSample(Bytes& row, size_t& bit, const Spec& s, double level)
{
    // Holds the sample's raw bit pattern in its low s.bits bits.
    uint64_t u = 0;
    if (s.format == SAMPLEFORMAT_IEEEFP) {
        if (s.bits == 16)
            u = ToHalf(level);
        else if (s.bits == 32)
            u = std::bit_cast<uint32_t>(static_cast<float>(level));
        else
            u = std::bit_cast<uint64_t>(level);
    } else if (s.format == SAMPLEFORMAT_INT) {
        // Signed samples reach only the positive maximum. For 16 bits, level 1 becomes 32767, and
        // levels in 0..1 never produce negative values.
        u = static_cast<uint64_t>(std::llround(level * (std::ldexp(1.0, s.bits - 1) - 1)));
    } else {
        // Unsigned samples span the whole range. For 12 bits, level 1 becomes 4095 and 0.5 becomes
        // llround(2047.5) = 2048.
        u = static_cast<uint64_t>(std::llround(level * (std::ldexp(1.0, s.bits) - 1)));
    }
    // The 16-, 24-, 32- and 64-bit widths take this path. Every sample in a row has the same
    // width, so bit stays a multiple of 8 here and the copy starts on a byte.
    if (s.bits % 8 == 0 && s.bits > 8) {  // whole bytes in the machine's order; libtiff swaps them
        // Grows the row exactly to the end of this sample.
        row.resize(bit / 8 + s.bits / 8);
        std::memcpy(row.data() + bit / 8, &u, s.bits / 8);
    } else {
        // Every other width, 8 included, is packed most significant bit first and may straddle
        // bytes. A 12-bit sample starting at bit 12 fills the low half of byte 1 and all of byte
        // 2.
        for (int i = s.bits - 1; i >= 0; --i, ++bit) {
            // resize zero-fills any new byte, so the |= below starts from zero bits. It does
            // nothing when the byte already exists.
            row.resize(bit / 8 + 1);
            row[bit / 8] |= static_cast<uint8_t>((u >> i & 1) << (7 - bit % 8));
        }
        // bit was already advanced inside the loop, so the shared += below must be skipped.
        return;
    }
    // Only the whole-byte path reaches here.
    bit += s.bits;
}

// sample(x, y, c) gives each sample as a level 0..1 (or the raw value for Lab).
Bytes WriteTiff(const Spec& s, const std::function<double(uint32_t, uint32_t, int)>& sample)
{
    // One file per test: ctest runs the tests in parallel processes.
    const std::string path = std::string(TEST_BINARY_DIR) + "/tiff-variant-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tif";
    // The mode is "w", "wb" for big-endian or "w8" for BigTIFF, as Spec's mode comment lists.
    TIFF* tif = TIFFOpen(path.c_str(), s.mode);
    // EXPECT rather than ASSERT: gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, s.format);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, s.orientation);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // One extra sample, described by the single EXTRASAMPLE_* value the pointer refers to.
    if (s.extra)
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &s.extra);
    if (!s.colourMap.empty()) {
        // With the palette test's 3 * 256 entries, n is 256: red at 0, green at 256, blue at 512.
        const size_t n = s.colourMap.size() / 3;
        TIFFSetField(tif, TIFFTAG_COLORMAP, s.colourMap.data(), s.colourMap.data() + n, s.colourMap.data() + 2 * n);
    }
    // With separate planes there is one plane per sample holding one sample per pixel. Otherwise a
    // single plane interleaves all spp samples.
    const int planes = s.separate ? s.spp : 1, perPlane = s.separate ? 1 : s.spp;
    // Tile rows are a tile wide. Strip rows are the full picture width.
    const uint32_t unitWidth = s.tile ? s.tile : s.width;
    // Builds one packed row of unitWidth pixels from column x0 of picture row y. With separate
    // planes, the plane number is the channel passed to sample. Pixels past the right or bottom
    // edge, the padding of edge tiles, are written as zero.
    auto rowOf = [&](uint32_t x0, uint32_t y, int plane) {
        Bytes row;
        size_t bit = 0;
        for (uint32_t x = x0; x < x0 + unitWidth; ++x)
            for (int c = 0; c < perPlane; ++c)
                PutSample(row, bit, s, x < s.width && y < s.height ? sample(x, y, s.separate ? plane : c) : 0);
        // Pads to whole bytes, so each row starts on a byte. For example, 5 pixels * 3 samples *
        // 12 bits = 180 bits, which becomes 23 bytes.
        row.resize((unitWidth * perPlane * s.bits + 7) / 8);
        return row;
    };
    // With a 16-pixel tile, the 5 x 3 picture fits in one tile per plane, and only 5 x 3 of its 16
    // x 16 pixels carry the pattern.
    if (s.tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, s.tile);
        for (int p = 0; p < planes; ++p)
            for (uint32_t y0 = 0; y0 < s.height; y0 += s.tile)
                for (uint32_t x0 = 0; x0 < s.width; x0 += s.tile) {
                    Bytes tile;
                    // A tile's bytes are its tile-height rows laid end to end, each already padded
                    // to a byte.
                    for (uint32_t y = y0; y < y0 + s.tile; ++y) {
                        const Bytes row = rowOf(x0, y, p);
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                    // libtiff finds the tile from the pixel coordinates x0, y0, depth 0 and the
                    // plane.
                    TIFFWriteTile(tif, tile.data(), x0, y0, 0, static_cast<uint16_t>(p));
                }
    } else {
        // One row per strip, so each scanline call fills one strip. Planes run outermost, so each
        // plane's rows are written in order.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
        for (int p = 0; p < planes; ++p)
            for (uint32_t y = 0; y < s.height; ++y) {
                Bytes row = rowOf(0, y, p);
                TIFFWriteScanline(tif, row.data(), y, static_cast<uint16_t>(p));
            }
    }
    // The directory is written at close, so the file is read back only afterwards.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    // Returns the whole file as bytes, which is what DecodePicture receives.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Channel 0 is red, channel 1 green and any other channel blue, each scaled to 0..1.
double ColourLevel(uint32_t x, uint32_t y, int c)
{
    const TColor colour = kColour[y][x];
    return (c == 0 ? GetRValue(colour) : c == 1 ? GetGValue(colour) : GetBValue(colour)) / 255.0;
}

// The channel is ignored because grey files carry one sample per pixel.
double GreyLevel(uint32_t x, uint32_t y, int) { return kGrey[y][x] / 255.0; }

// Grey decodes are compared with RGB colours whose three channels equal the grey level. The size
// checks are ASSERTs so the pixel loop never reads past a wrongly sized picture.
void ExpectPattern(const Picture& p, bool grey, const std::string& what)
{
    ASSERT_EQ(p.Width(), 5) << what;
    ASSERT_EQ(p.Height(), 3) << what;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const TColor want = grey ? RGB(kGrey[y][x], kGrey[y][x], kGrey[y][x]) : kColour[y][x];
            EXPECT_EQ(p.Pixels.Pixel(x, y), want) << what << " at (" << x << ", " << y << ")";
        }
}

// Eleven base cases, each copied as big-endian and as BigTIFF (33 cases), plus three plane and
// tile layouts: 36 files in all.
TEST(TiffVariants, EverySampleWidthAndFormatGivesThePattern)
{
    struct Case {
        const char* name;
        Spec spec;
        bool grey;
    };
    auto rgb = [](uint16_t bits, uint16_t format) {
        Spec s;
        s.bits = bits, s.format = format;
        return s;
    };
    auto grey = [](uint16_t bits, uint16_t format, uint16_t photometric = PHOTOMETRIC_MINISBLACK) {
        Spec s;
        s.spp = 1, s.bits = bits, s.format = format, s.photometric = photometric;
        return s;
    };
    std::vector<Case> cases = {
        {"RGB 8-bit", rgb(8, SAMPLEFORMAT_UINT), false},
        {"RGB 12-bit", rgb(12, SAMPLEFORMAT_UINT), false},
        {"RGB 24-bit", rgb(24, SAMPLEFORMAT_UINT), false},
        {"RGB 32-bit", rgb(32, SAMPLEFORMAT_UINT), false},
        {"RGB 16-bit float", rgb(16, SAMPLEFORMAT_IEEEFP), false},
        {"RGB 32-bit float", rgb(32, SAMPLEFORMAT_IEEEFP), false},
        {"RGB 64-bit float", rgb(64, SAMPLEFORMAT_IEEEFP), false},
        {"grey 12-bit", grey(12, SAMPLEFORMAT_UINT), true},
        {"grey 32-bit", grey(32, SAMPLEFORMAT_UINT), true},
        {"grey 16-bit signed", grey(16, SAMPLEFORMAT_INT), true},
        {"grey 32-bit float", grey(32, SAMPLEFORMAT_IEEEFP), true},
    };
    // Iterates over a copy because push_back on cases itself could invalidate the loop's
    // iterators.
    for (Case c : std::vector<Case>(cases)) {
        c.spec.mode = "wb";
        cases.push_back({"big-endian", c.spec, c.grey});
        c.spec.mode = "w8";
        cases.push_back({"BigTIFF", c.spec, c.grey});
    }
    // Separate planes with 32-bit float samples.
    Spec planes = rgb(32, SAMPLEFORMAT_IEEEFP);
    planes.separate = true;
    cases.push_back({"RGB 32-bit float in planes", planes, false});
    Spec tiled = rgb(12, SAMPLEFORMAT_UINT);
    // A 16-pixel tile larger than the whole picture, so edge padding is always present.
    tiled.tile = 16;
    cases.push_back({"RGB 12-bit in tiles", tiled, false});
    // The same tiled spec, now also in separate planes.
    tiled.separate = true;
    cases.push_back({"RGB 12-bit in tiles and planes", tiled, false});
    for (const Case& c : cases) {
        // The derived cases share the names "big-endian" and "BigTIFF", so the mode and bit width
        // are added to tell them apart.
        const std::string what = std::string(c.name) + " (" + c.spec.mode + ", " + std::to_string(c.spec.bits) + " bits)";
        const Bytes file = WriteTiff(c.spec, c.grey ? GreyLevel : ColourLevel);
        // A DecodeError is reported as one case's failure so the remaining cases still run.
        try {
            ExpectPattern(DecodePicture(file, "tif"), c.grey, what);
        } catch (const DecodeError& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    }
}

TEST(TiffVariants, MinIsWhiteGreyAndAlpha)
{
    Spec white;
    // Min-is-white stores 1 - level, so a decoder that inverts it must give back the grey pattern.
    white.spp = 1, white.bits = 32, white.format = SAMPLEFORMAT_IEEEFP, white.photometric = PHOTOMETRIC_MINISWHITE;
    const Picture inverted = DecodePicture(WriteTiff(white, [](uint32_t x, uint32_t y, int) {
                                               return 1 - kGrey[y][x] / 255.0;
                                           }),
                                           "tif");
    ExpectPattern(inverted, true, "min-is-white float");

    // Grey with alpha (libtiff's RGBA reader would drop the alpha).
    Spec greyAlpha;
    // Two samples per pixel: grey, then unassociated alpha, which is 0 in column 2 and 1
    // elsewhere.
    greyAlpha.spp = 2, greyAlpha.photometric = PHOTOMETRIC_MINISBLACK, greyAlpha.extra = EXTRASAMPLE_UNASSALPHA;
    const Picture ga = DecodePicture(WriteTiff(greyAlpha,
                                               [](uint32_t x, uint32_t y, int c) {
                                                   return c == 0 ? kGrey[y][x] / 255.0 : (x == 2 ? 0.0 : 1.0);
                                               }),
                                     "tif");
    ExpectPattern(ga, true, "grey with alpha");
    ASSERT_TRUE(ga.HasAlpha());
    // Checks the first five alpha entries, row 0 in the y * width + x order used further below.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(ga.Alpha[static_cast<size_t>(x)], x == 2 ? 0 : 255) << x;

    // 2 x 2: red, green / blue, white with coverage 255, 128 / 0, 255, alpha stored apart
    // (unassociated) and premultiplied (associated).
    for (uint16_t extra : {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_ASSOCALPHA}) {
        Spec s;
        // A 2 x 2 picture of four 32-bit float samples, the fourth being alpha of the kind the
        // loop chooses.
        s.width = s.height = 2, s.spp = 4, s.bits = 32, s.format = SAMPLEFORMAT_IEEEFP, s.extra = extra;
        const Picture p = DecodePicture(WriteTiff(s,
                                                  [&](uint32_t x, uint32_t y, int c) {
                                                      const double cover = kAlphaCover[y][x] / 255.0;
                                                      if (c == 3)
                                                          return cover;
                                                      const TColor k = kAlphaColour[y][x];
                                                      const double v = (c == 0   ? GetRValue(k)
                                                                        : c == 1 ? GetGValue(k)
                                                                                 : GetBValue(k)) /
                                                                       255.0;
                                                      // Associated alpha stores the colour premultiplied.
                                                      // A channel of 1 under coverage 128 is stored as 128
                                                      // / 255, about 0.502.
                                                      return extra == EXTRASAMPLE_ASSOCALPHA ? v * cover : v;
                                                  }),
                                        "tif");
        ASSERT_TRUE(p.HasAlpha());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(p.Alpha[static_cast<size_t>(y * 2 + x)], kAlphaCover[y][x]) << extra;
                // Colour is checked only where coverage is non-zero, since premultiplied zeros
                // carry no colour.
                if (kAlphaCover[y][x]) {
                    EXPECT_EQ(p.Pixels.Pixel(x, y), kAlphaColour[y][x]) << extra << " at (" << x << ", " << y << ")";
                }
            }
    }
}

// Known sRGB colours by their CIE L*a*b* (D65) values.
TEST(TiffVariants, LabIsConvertedToSrgb)
{
    struct Colour {
        double l, a, b;
        TColor rgb;
    };
    // One colour per column of a 6 x 1 picture, so x indexes this array.
    const Colour colours[] = {
        {53.2408, 80.0925, 67.2032, RGB(255, 0, 0)},  {87.7347, -86.1827, 83.1793, RGB(0, 255, 0)},
        {32.2970, 79.1875, -107.8602, RGB(0, 0, 255)}, {100, 0, 0, RGB(255, 255, 255)},
        {0, 0, 0, RGB(0, 0, 0)},                       {53.5850, 0, 0, RGB(128, 128, 128)},
    };
    struct Case {
        const char* name;
        uint16_t photometric, bits;
        // Allowed difference per 8-bit channel of the decoded colour.
        int tolerance;
    };
    // 8 bits move the green's weak red and blue most: L* 87.73 is stored as 224 (87.84).
    const Case cases[] = {
        {"CIE Lab 16-bit", PHOTOMETRIC_CIELAB, 16, 1},
        {"CIE Lab 8-bit", PHOTOMETRIC_CIELAB, 8, 8},
        {"ICC Lab 8-bit", PHOTOMETRIC_ICCLAB, 8, 8},
        {"ICC Lab 16-bit", PHOTOMETRIC_ICCLAB, 16, 1},
    };
    for (const Case& c : cases) {
        Spec s;
        s.width = 6, s.height = 1, s.bits = c.bits, s.photometric = c.photometric;
        // Stored as integers: L* over the whole unsigned range; a* and b* in units of
        // 2^(bits - 8), two's complement for CIE, offset by 128 units for ICC.
        s.format = SAMPLEFORMAT_UINT;
        // unit is 2^(bits - 8): 1 for 8 bits, 256 for 16. full is 255 or 65535.
        const double unit = std::ldexp(1.0, c.bits - 8), full = std::ldexp(1.0, c.bits) - 1;
        const Bytes file = WriteTiff(s, [&](uint32_t x, uint32_t, int ch) {
            const Colour& k = colours[x];
            // L* is scaled over the whole range. For 8 bits, the green's 87.7347 gives 223.72,
            // which rounds to 224.
            double v = ch == 0 ? k.l / 100 * full : (ch == 1 ? k.a : k.b) * unit;
            if (ch > 0)
                v = c.photometric == PHOTOMETRIC_ICCLAB ? v + 128 * unit : (v < 0 ? v + full + 1 : v);
            // PutSample multiplies the level by full again, so the rounded integer itself is what
            // gets stored.
            return std::round(v) / full;
        });
        const Picture p = DecodePicture(file, "tif");
        for (int x = 0; x < 6; ++x) {
            const TColor got = p.Pixels.Pixel(x, 0), want = colours[x].rgb;
            // Compares each of the three bytes of the TColor on its own, at shifts 0, 8 and 16.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), c.tolerance)
                    << c.name << " colour " << x;
        }
    }
}

// Both readers (libtiff's RGBA one for 8 bits, ours for floating point) turn the picture
// as the Orientation tag says.
TEST(TiffVariants, OrientationTurnsThePicture)
{
    // The 8-bit files go through libtiff's RGBA reader and the 32-bit float files through the
    // other path, as the comment above the test says.
    for (uint16_t bits : {8, 32})
        for (const OrientationCase& o : kOrientations) {
            Spec s;
            s.bits = bits, s.format = bits == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT;
            s.orientation = static_cast<uint16_t>(o.orientation);
            const Picture p = DecodePicture(WriteTiff(s, ColourLevel), "tif");
            const std::string what = std::to_string(bits) + "-bit, orientation " + std::to_string(o.orientation);
            // Orientations that swap sides turn the 5 x 3 picture into 3 x 5.
            ASSERT_EQ(p.Width(), o.swapsSides ? 3 : 5) << what;
            ASSERT_EQ(p.Height(), o.swapsSides ? 5 : 3) << what;
            // Each coordinate of a corner is 0 or 1, picking the first or last column and row of
            // the decoded picture.
            auto at = [&](std::pair<int, int> corner) {
                return p.Pixels.Pixel(corner.first * (p.Width() - 1), corner.second * (p.Height() - 1));
            };
            // The corners of the source pattern must land where the orientation case says.
            EXPECT_EQ(at(o.topLeft), kColour[0][0]) << what;
            EXPECT_EQ(at(o.topRight), kColour[0][4]) << what;
            EXPECT_EQ(at(o.bottomLeft), kColour[2][0]) << what;
        }
}

// Where the value of a tag lies in a little-endian classic TIFF.
size_t TagValueOffset(const Bytes& file, uint16_t tag)
{
    // Little-endian reads, which is all this helper handles.
    auto u16 = [&](size_t at) { return static_cast<size_t>(file[at] | file[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The classic TIFF header holds the first directory's offset at byte 4.
    const size_t ifd = u32(4);
    // The directory starts with a 2-byte entry count. Each 12-byte entry holds tag, type, count
    // and then the value or its offset at +8.
    for (size_t i = 0; i < u16(ifd); ++i)
        if (u16(ifd + 2 + 12 * i) == tag)
            return u32(ifd + 2 + 12 * i + 8);
    // Returns 0 when the tag is absent, which the caller rejects.
    return 0;
}

// libtiff drops a colour map it cannot read and would show an 8-bit palette picture as
// grey levels: refused.
TEST(TiffVariants, PaletteFileCutInItsColourMapIsRefused)
{
    Spec s;
    s.spp = 1, s.photometric = PHOTOMETRIC_PALETTE;
    // An 8-bit palette needs 256 entries per colour. The unused entries stay black.
    s.colourMap.assign(3 * 256, 0);
    // Entry i holds the i-th pattern colour, taken row by row.
    for (int i = 0; i < 15; ++i) {
        const TColor c = kColour[i / 5][i % 5];
        // Multiplying by 257 widens 8 bits to the 16 bits of a TIFF colour map: 255 becomes 65535
        // and 128 becomes 32896.
        s.colourMap[i] = static_cast<uint16_t>(GetRValue(c) * 257);
        s.colourMap[256 + i] = static_cast<uint16_t>(GetGValue(c) * 257);
        s.colourMap[512 + i] = static_cast<uint16_t>(GetBValue(c) * 257);
    }
    // Each pixel stores its palette index y * 5 + x. The level index / 255 is scaled back by 255
    // in PutSample.
    const Bytes file = WriteTiff(s, [](uint32_t x, uint32_t y, int) { return (y * 5 + x) / 255.0; });
    // The intact file must decode to the pattern before the cut one is tried.
    ExpectPattern(DecodePicture(file, "tif"), false, "palette");
    const size_t colourMap = TagValueOffset(file, TIFFTAG_COLORMAP);
    ASSERT_GT(colourMap, 0u);
    // The cut keeps everything before the colour map, so the directory must lie there for the cut
    // file to still be parsed.
    ASSERT_LT(file[4] | file[5] << 8, static_cast<int>(colourMap)) << "the directory must come before the colour map";
    try {
        // Keeps only the first 100 bytes of the 1536-byte colour map.
        DecodePicture(std::span(file.data(), colourMap + 100), "tif");
        ADD_FAILURE() << "a palette file without its colour map was read";
    } catch (const DecodeError& e) {
        EXPECT_STREQ(e.what(), "Truncated TIFF data: the colour map cannot be read");
    }
}

// A large picture stored whole, as scanners and converters write it: one strip of fax or
// deflate data far smaller than its pixels. Encoders reach these sizes, so the byte rule
// must pass them, and the one strip is read in bands in the right order.
TEST(TiffVariants, LargeOneStripPicturesFromEncodersDecode)
{
    // 20,000,000 pixels.
    const uint32_t width = 5000, height = 4000;  // past the pixels any file may claim
    struct Case {
        const char* name;
        uint16_t compression, spp, bits, photometric;
    } cases[] = {
        {"fax G4, bilevel", COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE},
        {"deflate, RGB rows of one colour each", COMPRESSION_ADOBE_DEFLATE, 3, 8, PHOTOMETRIC_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(TEST_BINARY_DIR) + "/tiff-one-strip-" +
                                 std::to_string(c.compression) + ".tif";
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.spp);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
        // One strip for the whole picture.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        for (uint32_t y = 0; y < height; ++y) {
            // Deflate rows darken downwards; fax rows are white.
            Bytes row((width * c.spp * c.bits + 7) / 8, c.bits == 1 ? 0 : static_cast<uint8_t>(255 - y * 255 / height));
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
        }
        TIFFClose(tif);
        std::ifstream in(path, std::ios::binary);
        const Bytes file(std::istreambuf_iterator<char>(in), {});
        // FitBox asks for a 50 x 40 result, while FullHeight still reports the file's height.
        const Picture p = DecodePicture(file, "tif", {}, FitBox{50, 40});
        ASSERT_EQ(p.Width(), 50);
        ASSERT_EQ(p.Height(), 40);
        EXPECT_EQ(p.FullHeight, static_cast<int32_t>(height));
        // Starts above any 8-bit level. Levels may not rise going down, so bands read out of order
        // would fail.
        int previous = 256;
        for (int y = 0; y < p.Height(); ++y) {
            const int level = GetRValue(p.Pixels.Pixel(25, y));
            EXPECT_LE(level, previous) << "row " << y;
            previous = level;
        }
        // The top is white in both cases.
        EXPECT_GT(GetRValue(p.Pixels.Pixel(0, 0)), 245);
        if (c.bits == 8) {
            // Only the deflate rows darken, since the fax picture is white throughout.
            EXPECT_LT(GetRValue(p.Pixels.Pixel(0, p.Height() - 1)), 10);
        }
    }
}

}  // namespace
