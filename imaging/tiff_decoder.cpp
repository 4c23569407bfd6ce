// TIFF and BigTIFF through libtiff, read from memory: every compression libtiff knows (LZW,
// deflate, JPEG, PackBits, CCITT fax...) and every photometric its RGBA reader converts;
// floating-point samples, odd sample widths and Lab through our own sample reader. The
// first directory (page) is shown, turned as its Orientation tag says. libtiff's messages
// are caught per file, not printed.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/orientation.h"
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

// Everything libtiff's RGBA reader converts, in stored row order.
Picture ReadRgba(TIFF* tif, const MemoryFile& file, uint32_t width, uint32_t height)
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
    std::vector<uint32_t> raster;
    int ok = 0;
    try {
        raster.resize(static_cast<size_t>(width) * height);
        ok = TIFFRGBAImageGet(&image, raster.data(), width, height);
    } catch (...) {
        TIFFRGBAImageEnd(&image);
        throw;
    }
    TIFFRGBAImageEnd(&image);
    if (!ok)
        FailTiff(file, "cannot read the pixels");

    Picture picture = NewPicture("TIFF", width, height, alpha);
    const uint32_t* in = raster.data();
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = picture.Pixels.Row(static_cast<int32_t>(y));
        uint8_t* a = alpha ? picture.Alpha.data() + static_cast<size_t>(y) * width : nullptr;
        for (uint32_t x = 0; x < width; ++x, ++in, out += 3) {
            uint32_t r = TIFFGetR(*in), g = TIFFGetG(*in), b = TIFFGetB(*in);
            if (alpha) {
                // libtiff hands back colours premultiplied by alpha; ours are straight.
                const uint32_t cover = TIFFGetA(*in);
                a[x] = static_cast<uint8_t>(cover);
                if (cover && cover < 255) {
                    r = std::min(255u, (r * 255 + cover / 2) / cover);
                    g = std::min(255u, (g * 255 + cover / 2) / cover);
                    b = std::min(255u, (b * 255 + cover / 2) / cover);
                }
            }
            out[0] = static_cast<uint8_t>(b), out[1] = static_cast<uint8_t>(g), out[2] = static_cast<uint8_t>(r);
        }
    }
    return picture;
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

    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    Picture picture;
    if (NeedsSampleReader(tif)) {
        if (!ReadTiffSamples(tif, width, height, source.data.size(), picture))
            FailTiff(file, "cannot read the pixels");
    } else {
        picture = ReadRgba(tif, file, width, height);
    }
    ApplyOrientation(picture, orientation);
    return picture;
}

}  // namespace imaging
