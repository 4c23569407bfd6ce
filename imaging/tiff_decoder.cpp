// TIFF and BigTIFF through libtiff, read from memory: every compression libtiff knows (LZW,
// deflate, JPEG, PackBits, CCITT fax...) and every photometric its RGBA reader converts;
// floating-point samples, odd sample widths and Lab through our own sample reader. The
// first directory (page) is shown, turned as its Orientation tag says. libtiff's messages
// are caught per file, not printed.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <tiffio.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/orientation.h"
#include "imaging/picture_builder.h"
#include "imaging/tiff_samples.h"

namespace imaging {

namespace {

struct MemoryFile {
    std::span<const uint8_t> data;
    toff_t pos = 0;
    char error[256] = {};
    // libtiff drops a colour map it cannot read with a warning, and then reads an 8-bit
    // palette picture as grey levels: such a file is refused instead.
    char lostColourMap[256] = {};
};

tmsize_t Read(thandle_t h, void* buffer, tmsize_t size)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (size <= 0 || f->pos >= f->data.size())
        return 0;
    const size_t n = std::min(static_cast<size_t>(size), static_cast<size_t>(f->data.size() - f->pos));
    std::memcpy(buffer, f->data.data() + f->pos, n);
    f->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0;
    f->pos = base + offset;  // may point past the end: reads there give nothing
    return f->pos;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }

int MapFile(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->data.data());
    *size = f->data.size();
    return 1;
}

void UnmapFile(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (!f->error[0])
        std::vsnprintf(f->error, sizeof f->error, format, args);
    return 1;
}

int OnWarning(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* f = static_cast<MemoryFile*>(user);
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    if (std::strstr(text, "ColorMap") && !f->lostColourMap[0])
        std::snprintf(f->lostColourMap, sizeof f->lostColourMap, "%s", text);
    return 1;
}

struct TiffCloser {
    TIFF* tif;
    ~TiffCloser()
    {
        if (tif)
            TIFFClose(tif);
    }
};

struct OptionsGuard {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~OptionsGuard() { TIFFOpenOptionsFree(options); }
};

// libtiff's largest single allocation for one file (strip buffers, tables).
constexpr tmsize_t kMaxLibtiffAllocation = 256 * 1024 * 1024;

[[noreturn]] void FailTiff(const MemoryFile& file, const char* what)
{
    std::string text = std::string("Invalid TIFF data: ") + (file.error[0] ? file.error : what);
    // A file cut short shows up as a read error on some strip or tile, or a directory that
    // runs past the end.
    if (std::strstr(file.error, "Read error") || std::strstr(file.error, "Cannot read") ||
        std::strstr(file.error, "past end") || std::strstr(file.error, "Not enough data") ||
        std::strstr(file.error, "Premature EOF"))
        text = std::string("Truncated TIFF data: ") + file.error;
    Fail(text);
}

// The most a file's bytes can decode to, in pixels a byte, by compression. A compressed
// stream has a highest ratio (deflate 1032:1, a PackBits run 128 bytes from 2, an LZW code
// at most ~3800 bytes from 9 bits, a JPEG block ~2 bits), and a fax row takes at least a bit
// whatever its width. Compressions not listed (ZSTD, LZMA, WebP...) get the loosest figure.
struct CompressionYield {
    uint16_t compression;
    uint32_t bytesPerByte;  // decoded bytes one byte of the file can give; 0: a row a bit
};
constexpr CompressionYield kYields[] = {
    {COMPRESSION_NONE, 1},           {COMPRESSION_PACKBITS, 64},      {COMPRESSION_ADOBE_DEFLATE, 1100},
    {COMPRESSION_DEFLATE, 1100},     {COMPRESSION_LZW, 4096},         {COMPRESSION_JPEG, 1024},
    {COMPRESSION_OJPEG, 1024},       {COMPRESSION_CCITTRLE, 0},       {COMPRESSION_CCITTRLEW, 0},
    {COMPRESSION_CCITTFAX3, 0},      {COMPRESSION_CCITTFAX4, 0},
};
constexpr uint32_t kLoosestBytesPerByte = 65536;
// Pixels any file may claim whatever its bytes: a flat picture of screen size and more.
constexpr uint64_t kFreePixels = 16'000'000;

// A picture whose bytes cannot fill it is refused before libtiff spends seconds making
// every missing row out of nothing, and one libtiff cannot decode before anything is
// allocated for it.
void CheckBytesForSize(TIFF* tif, uint32_t width, uint32_t height, size_t bytes)
{
    uint16_t compression = COMPRESSION_NONE, bitsPerSample = 1, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (!TIFFIsCODECConfigured(compression))
        Fail("Unsupported TIFF compression " + std::to_string(compression));
    uint32_t bytesPerByte = kLoosestBytesPerByte;
    for (const CompressionYield& yield : kYields)
        if (yield.compression == compression)
            bytesPerByte = yield.bytesPerByte;
    const uint64_t bitsPerPixel = std::max<uint64_t>(1, uint64_t{bitsPerSample} * samples);
    const uint64_t pixelsPerByte = bytesPerByte ? std::max<uint64_t>(1, bytesPerByte * 8 / bitsPerPixel)
                                                : uint64_t{width} * 8;
    if (uint64_t{width} * height > kFreePixels + pixelsPerByte * bytes)
        Fail("Invalid TIFF data: too short for a " + std::to_string(width) + " x " + std::to_string(height) +
             " picture");
}

// The raster of one band, at most: a picture stored as one strip (as many scanners and
// converters write) is read in bands of this size, not whole.
constexpr uint64_t kMaxBandBytes = 64u * 1024 * 1024;

// The rows libtiff's RGBA reader gives at a time: whole strips or rows of tiles (a band
// that cut one would decode it again for the next), and enough of them that a file of
// one-row strips is not read a row at a time. A strip taller than a band is cut (libtiff
// decodes it only as far as each band needs); a row of tiles cannot be, and may take four.
uint32_t BandRows(TIFF* tif, uint32_t width, uint32_t height)
{
    uint32_t unit = 0;
    const bool tiled = TIFFIsTiled(tif);
    if (tiled)
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, height);
    const uint64_t rowBytes = uint64_t{width} * 4;
    const uint64_t most = std::max<uint64_t>(1, kMaxBandBytes / rowBytes);
    if (unit > most) {
        if (tiled && unit > 4 * most)
            Fail("Unsupported TIFF picture: tiles of " + std::to_string(unit) + " rows across " +
                 std::to_string(width) + " columns");
        return tiled ? unit : static_cast<uint32_t>(most);
    }
    const uint32_t units = std::max<uint32_t>(1, 64 / unit);
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{unit} * units, height));
}

// Everything libtiff's RGBA reader converts, band by band in stored row order, into the
// builder.
Picture ReadRgba(TIFF* tif, const MemoryFile& file, uint32_t width, uint32_t height, int orientation, FitBox fit)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
        Fail(std::string("Unsupported TIFF picture: ") + message);
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tif, 1, message))
        Fail(std::string("Invalid TIFF data: ") + message);
    // Rows as stored: the orientation, the transposing ones too, is applied afterwards.
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;
    const bool alpha = image.alpha != 0;
    std::optional<PictureBuilder> builder;
    int ok = 1;
    try {
        builder.emplace("TIFF", RowShape{width, height, alpha, orientation}, fit);
        const uint32_t band = BandRows(tif, width, height);
        std::vector<uint32_t> raster(static_cast<size_t>(width) * band);
        std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
        for (uint32_t y0 = 0; ok && y0 < height; y0 += band) {
            const uint32_t rows = std::min(band, height - y0);
            image.row_offset = static_cast<int>(y0);
            ok = TIFFRGBAImageGet(&image, raster.data(), width, rows);
            for (uint32_t y = 0; ok && y < rows; ++y) {
                if (!builder->WantsNextRow()) {
                    builder->AddRow(nullptr, 4, ChannelOrder::Rgb);
                    continue;
                }
                const uint32_t* in = raster.data() + static_cast<size_t>(y) * width;
                uint8_t* out = row.data();
                for (uint32_t x = 0; x < width; ++x, ++in, out += 4) {
                    uint32_t r = TIFFGetR(*in), g = TIFFGetG(*in), b = TIFFGetB(*in);
                    const uint32_t cover = TIFFGetA(*in);
                    // libtiff hands back colours premultiplied by alpha; ours are straight.
                    if (alpha && cover && cover < 255) {
                        r = std::min(255u, (r * 255 + cover / 2) / cover);
                        g = std::min(255u, (g * 255 + cover / 2) / cover);
                        b = std::min(255u, (b * 255 + cover / 2) / cover);
                    }
                    out[0] = static_cast<uint8_t>(r), out[1] = static_cast<uint8_t>(g);
                    out[2] = static_cast<uint8_t>(b), out[3] = static_cast<uint8_t>(cover);
                }
                builder->AddRow(row.data(), 4, ChannelOrder::Rgb);
            }
        }
    } catch (...) {
        TIFFRGBAImageEnd(&image);
        throw;
    }
    TIFFRGBAImageEnd(&image);
    if (!ok)
        FailTiff(file, "cannot read the pixels");
    return builder->Finish();
}

}  // namespace

// Classic TIFF has version 42, BigTIFF (64-bit offsets) 43.
bool SniffTiff(std::span<const uint8_t> data)
{
    if (data.size() < 4)
        return false;
    if (data[0] == 'I' && data[1] == 'I')
        return (data[2] == 42 || data[2] == 43) && data[3] == 0;
    return data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
}

Picture DecodeTiff(const DecodeSource& source)
{
    if (source.data.size() < 16)
        Fail(SniffTiff(source.data) || source.data.size() < 4 ? "Truncated TIFF data" : "Invalid TIFF signature");
    if (!SniffTiff(source.data))
        Fail("Invalid TIFF signature");
    MemoryFile file{source.data};
    OptionsGuard options;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.options, kMaxLibtiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.options, OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.options, OnWarning, &file);
    TiffCloser closer{TIFFClientOpenExt("picture", "r", &file, Read, Write, Seek, Close, Size, MapFile, UnmapFile,
                                        options.options)};
    TIFF* tif = closer.tif;
    if (!tif)
        FailTiff(file, "cannot open");
    if (file.lostColourMap[0])
        Fail(std::string(std::strstr(file.lostColourMap, "IO error") ? "Truncated" : "Invalid") +
             " TIFF data: the colour map cannot be read");

    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    CheckPictureSize("TIFF", width, height);
    CheckBytesForSize(tif, width, height, source.data.size());

    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (!NeedsSampleReader(tif))
        return ReadRgba(tif, file, width, height, orientation, source.fit);
    Picture picture;
    if (!ReadTiffSamples(tif, width, height, source.data.size(), picture))
        FailTiff(file, "cannot read the pixels");
    ApplyOrientation(picture, orientation);
    return picture;
}

}  // namespace imaging
