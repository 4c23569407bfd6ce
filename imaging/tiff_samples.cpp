#include "imaging/tiff_samples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/lab.h"

namespace imaging {

namespace {

// The most the strips or tiles we decode at once may take, every plane together; real
// files keep them far smaller.
constexpr uint64_t kMaxUnitBytes = 256u * 1024 * 1024;
// A tile side a picture smaller than it may still come with.
constexpr uint32_t kMaxTileSide = 1024;

struct Layout {
    uint16_t spp = 1, bits = 8, sampleFormat = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK;
    bool separate = false;
    int colours = 1;    // samples that make the colour: 1 grey, 3 RGB or Lab
    int alphaAt = -1;   // the alpha sample, or -1
    bool associated = false;
    bool Lab() const { return photometric == PHOTOMETRIC_CIELAB || photometric == PHOTOMETRIC_ICCLAB; }
};

bool ReadLayout(TIFF* tif, Layout& l)
{
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        return false;
    l.separate = planar == PLANARCONFIG_SEPARATE;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: l.colours = 1; break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB: l.colours = 3; break;
    default: return false;
    }
    const bool floating = l.sampleFormat == SAMPLEFORMAT_IEEEFP;
    if (l.spp < l.colours || l.spp > 16 || l.bits < 1 || l.bits > 64 ||
        (floating && l.bits != 16 && l.bits != 32 && l.bits != 64) || (l.Lab() && l.bits < 8))
        return false;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (l.spp > l.colours && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 &&
        (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alphaAt = l.colours;
        l.associated = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return true;
}

// IEEE half precision to double.
double Half(uint16_t h)
{
    const int exponent = h >> 10 & 0x1F, mantissa = h & 0x3FF;
    const double sign = h & 0x8000 ? -1 : 1;
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(mantissa + 1024, exponent - 25);
}

// One sample as stored: libtiff has already put 16-, 24-, 32- and 64-bit samples in the
// machine's byte order; other widths stay packed, the highest bit first.
double RawSample(const uint8_t* row, size_t index, const Layout& l, bool asSigned)
{
    const size_t bit = index * l.bits;
    uint64_t u = 0;
    if (l.bits % 8 == 0 && l.bits > 8) {
        std::memcpy(&u, row + bit / 8, l.bits / 8);
        if constexpr (std::endian::native == std::endian::big)
            u >>= 64 - l.bits;
    } else {
        for (unsigned i = 0; i < l.bits; ++i)
            u = u << 1 | ((row[(bit + i) / 8] >> (7 - (bit + i) % 8)) & 1);
    }
    if (l.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        if (l.bits == 16)
            return Half(static_cast<uint16_t>(u));
        if (l.bits == 32)
            return std::bit_cast<float>(static_cast<uint32_t>(u));
        return std::bit_cast<double>(u);
    }
    if (asSigned && l.bits < 64 && (u >> (l.bits - 1) & 1))
        return static_cast<double>(static_cast<int64_t>(u) - (int64_t{1} << l.bits));
    return static_cast<double>(u);
}

// A grey, colour or alpha sample scaled to 0..1: integers over their full range (signed
// ones from 0 to their largest), floating point as it stands.
double Level(double raw, const Layout& l)
{
    double v = raw;
    if (l.sampleFormat == SAMPLEFORMAT_INT)
        v = raw / (std::ldexp(1.0, l.bits - 1) - 1);
    else if (l.sampleFormat != SAMPLEFORMAT_IEEEFP)
        v = raw / (std::ldexp(1.0, l.bits) - 1);
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

uint8_t To8(double level) { return static_cast<uint8_t>(std::lround(level * 255)); }

// L* 0..100 over the unsigned range; a* and b* signed (CIE) or offset by half the range
// (ICC), in units of 1 for 8 bits and 1/256 for 16; floating point as it stands.
void LabPixel(const double raw[3], const Layout& l, uint8_t* bgr)
{
    if (l.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        LabToBgr(raw[0], raw[1], raw[2], kLabD65, bgr);
        return;
    }
    const double unit = std::ldexp(1.0, l.bits - 8);
    const double offset = l.photometric == PHOTOMETRIC_CIELAB ? 0 : 128;
    LabToBgr(raw[0] * 100 / (std::ldexp(1.0, l.bits) - 1), raw[1] / unit - offset, raw[2] / unit - offset, kLabD65,
             bgr);
}

// The most one stored byte can stand for under each compression whose bound is known: a
// PackBits run gives 128 bytes for 2, a deflate stream about 1032, a 12-bit LZW code at most
// 4096 bytes. Other compressions are not bounded here.
uint64_t MostPerStoredByte(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 2731;
    default: return 0;
    }
}

// Refuses strips or tiles whose stored bytes cannot expand to the samples the picture
// needs (unpacked bytes, every plane read), before the picture is allocated. Their byte
// counts are the file's claims: together they hold no more than the file.
void CheckStoredBytes(TIFF* tif, uint64_t unpacked, size_t fileBytes)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint64_t most = MostPerStoredByte(compression);
    if (most == 0)
        return;
    uint64_t stored = 0;
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < count && stored < unpacked / most; ++i)
        stored += TIFFGetStrileByteCount(tif, i);
    if (std::min<uint64_t>(stored, fileBytes) < unpacked / most)
        Fail("Truncated TIFF data: the strips or tiles cannot hold the picture");
}

}  // namespace

bool NeedsSampleReader(TIFF* tif)
{
    Layout l;
    if (!ReadLayout(tif, l))
        return false;
    const bool plainWidth = l.bits == 1 || l.bits == 2 || l.bits == 4 || l.bits == 8 || l.bits == 16;
    // libtiff's RGBA reader drops the alpha of grey pictures.
    const bool greyAlpha = l.colours == 1 && l.alphaAt >= 0;
    return l.Lab() || l.sampleFormat != SAMPLEFORMAT_UINT || !plainWidth || greyAlpha;
}

bool ReadTiffSamples(TIFF* tif, uint32_t width, uint32_t height, size_t fileBytes, Picture& picture)
{
    Layout l;
    if (!ReadLayout(tif, l))
        Fail("Unsupported TIFF picture");
    const bool tiled = TIFFIsTiled(tif);
    uint32_t unitWidth = width, unitHeight = height;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &unitWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unitHeight);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unitHeight);
        unitHeight = std::min(unitHeight, height);
    }
    if (unitWidth == 0 || unitHeight == 0)
        Fail("Invalid TIFF data: empty strips or tiles");
    // Tile sides come from the file: a tile may reach past the picture (writers keep one tile
    // size for every picture), but not by more than a tile of kMaxTileSide would.
    if (tiled && (unitWidth > std::max(width, kMaxTileSide) || unitHeight > std::max(height, kMaxTileSide)))
        Fail("Invalid TIFF data: tiles larger than the picture");
    const int perPlane = l.separate ? 1 : l.spp;
    // The planes the picture is made of: the colour samples and the alpha, never the rest.
    std::vector<int> planes;
    for (int sample = 0; sample < (l.separate ? l.spp : 1); ++sample)
        if (!l.separate || sample < l.colours || sample == l.alphaAt)
            planes.push_back(sample);
    // Only the unit's rows within the picture are read: compared before they are multiplied.
    const uint64_t rowBytes = (uint64_t{unitWidth} * perPlane * l.bits + 7) / 8;
    const uint32_t readRows = std::min(unitHeight, height);
    if (rowBytes > kMaxUnitBytes / readRows / planes.size())
        Fail("Unsupported TIFF picture: strips or tiles too large");

    CheckStoredBytes(tif, (uint64_t{width} * perPlane * l.bits + 7) / 8 * height * planes.size(), fileBytes);
    picture = NewPicture("TIFF", width, height, l.alphaAt >= 0);
    // Indexed by sample; each grows to what one unit's read needs.
    std::vector<std::vector<uint8_t>> unit(static_cast<size_t>(l.separate ? l.spp : 1));
    for (uint32_t y0 = 0; y0 < height; y0 += unitHeight) {
        for (uint32_t x0 = 0; x0 < width; x0 += unitWidth) {
            const size_t unitBytes = static_cast<size_t>(rowBytes * std::min(unitHeight, height - y0));
            for (int sample : planes) {
                const auto plane = static_cast<uint16_t>(sample);
                std::vector<uint8_t>& bytes = unit[static_cast<size_t>(sample)];
                bytes.assign(unitBytes, 0);
                const tmsize_t size = static_cast<tmsize_t>(unitBytes);
                const tmsize_t got = tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, plane),
                                                                 bytes.data(), size)
                                           : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, plane),
                                                                  bytes.data(), size);
                if (got < 0)
                    return false;
            }
            const uint32_t rows = std::min(unitHeight, height - y0), columns = std::min(unitWidth, width - x0);
            for (uint32_t uy = 0; uy < rows; ++uy) {
                uint8_t* out = picture.Pixels.Row(static_cast<int32_t>(y0 + uy)) + 3 * size_t{x0};
                uint8_t* alpha = picture.HasAlpha() ? picture.Alpha.data() + size_t{y0 + uy} * width + x0 : nullptr;
                for (uint32_t ux = 0; ux < columns; ++ux, out += 3) {
                    // Sample c of this pixel: in its own plane, or among the pixel's samples.
                    double raw[4];
                    for (int c = 0; c < l.colours + (alpha ? 1 : 0); ++c) {
                        const int sample = c < l.colours ? c : l.alphaAt;
                        const uint8_t* row = unit[l.separate ? sample : 0].data() + uy * rowBytes;
                        const size_t index = l.separate ? ux : size_t{ux} * l.spp + sample;
                        const bool cieChroma = l.photometric == PHOTOMETRIC_CIELAB && c > 0 && c < 3;
                        raw[c] = RawSample(row, index, l, l.sampleFormat == SAMPLEFORMAT_INT || cieChroma);
                    }
                    const double cover = alpha ? Level(raw[l.colours], l) : 1;
                    if (alpha)
                        alpha[ux] = To8(cover);
                    if (l.Lab()) {
                        LabPixel(raw, l, out);
                        continue;
                    }
                    for (int c = 0; c < 3; ++c) {
                        double v = Level(raw[l.colours == 1 ? 0 : c], l);
                        if (l.photometric == PHOTOMETRIC_MINISWHITE)
                            v = 1 - v;
                        if (l.associated && cover > 0)
                            v = std::min(1.0, v / cover);
                        out[2 - c] = To8(v);
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace imaging
