// PNG through libpng, from memory. Photos and drawings as cameras and programs write them
// (8 bits a sample or fewer, not interlaced, sRGB) are read row by row, so that a picture
// read for a box never lies in memory whole; every other file through libpng's simplified
// reader, which converts every colour type, depth and gamma to 8-bit BGR or BGRA and keeps
// its own setjmp inside libpng. Both give the same pixels for the files the first takes.
//
// libpng reports fatal errors through a callback that must not return: ours longjmps back
// into ReadHeader or ReadRows, frames that hold plain C data only; the state is freed by
// the guard in their caller on every path.
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/interleaved.h"
#include "imaging/orientation.h"
#include "imaging/picture_builder.h"

namespace imaging {

namespace {

// Frees libpng's state on every path.
struct ImageGuard {
    png_image image{};
    ImageGuard() { image.version = PNG_IMAGE_VERSION; }
    ~ImageGuard() { png_image_free(&image); }
};

// libpng names a short file in several ways; say it once, plainly.
[[noreturn]] void FailPngText(const char* message);
[[noreturn]] void FailPng(const png_image& image) { FailPngText(image.message); }

// The orientation of the file's eXIf chunk; 1 without one. libpng's simplified reader
// does not hand chunks out, so the chunk list is walked here (length, type, data, CRC).
int Orientation(std::span<const uint8_t> png)
{
    ByteReader in(png, "PNG");
    try {
        in.Skip(8);
        while (!in.AtEnd()) {
            const uint32_t length = in.U32BE();
            std::span<const uint8_t> type = in.Bytes(4);
            if (std::memcmp(type.data(), "eXIf", 4) == 0)
                return ExifOrientation(in.Bytes(length));
            if (std::memcmp(type.data(), "IEND", 4) == 0)
                break;
            in.Skip(static_cast<size_t>(length) + 4);
        }
    } catch (const DecodeError&) {
        // A damaged chunk list: libpng has already read what it needs; keep the picture upright.
    }
    return 1;
}

// libpng allocates an ancillary chunk's claimed length before reading it, even one it has
// called too large (only a warning for such chunks), so that a few bytes can claim 2 GB.
// Every chunk libpng reads before the pixels must lie within the file; a chunk after the
// first IDAT is never read, and a file cut in its pixels is libpng's to report.
void CheckChunksBeforePixels(std::span<const uint8_t> png)
{
    ByteReader in(png, "PNG");
    in.Skip(8);
    while (in.Remaining() >= 8) {
        const uint32_t length = in.U32BE();
        std::span<const uint8_t> type = in.Bytes(4);
        if (std::memcmp(type.data(), "IDAT", 4) == 0 || std::memcmp(type.data(), "IEND", 4) == 0)
            return;
        if (in.Remaining() < uint64_t{length} + 4)
            Fail("Truncated PNG data: a " + std::to_string(length) + "-byte chunk in a " +
                 std::to_string(png.size()) + "-byte file");
        in.Skip(static_cast<size_t>(length) + 4);
    }
}

struct MemoryInput {
    std::span<const uint8_t> data;
    size_t pos = 0;
    char message[256] = {};
};

void ReadMemory(png_structp png, png_bytep out, size_t length)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (length > in->data.size() - in->pos)
        png_error(png, "read beyond end of data");  // as the simplified reader says it
    std::memcpy(out, in->data.data() + in->pos, length);
    in->pos += length;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    auto* in = static_cast<MemoryInput*>(png_get_error_ptr(png));
    std::snprintf(in->message, sizeof in->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct ReaderGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReaderGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// What the row reader takes: the simplified reader converts these with the same transforms
// and no gamma step (none is significant for sRGB data, or data with no gamma at all).
enum class Header { Rows, Other, Failed };

Header ReadHeader(png_structp png, png_infop info, bool& alpha)
{
    if (setjmp(png_jmpbuf(png)))
        return Header::Failed;
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (depth > 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return Header::Other;
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma) && std::abs(gamma * 2.2 - 1) >= 0.05)
        return Header::Other;
    alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    if (!(type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_read_update_info(png, info);
    const size_t channels = alpha ? 4 : 3;
    return png_get_rowbytes(png, info) == png_get_image_width(png, info) * channels ? Header::Rows : Header::Other;
}

bool ReadRows(png_structp png, PictureBuilder* builder, uint8_t* row, png_uint_32 height, int channels)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        builder->AddRow(row, channels, ChannelOrder::Bgr);
    }
    // What follows the pixels is not read, as the simplified reader does not.
    return true;
}

void FailPngText(const char* message)
{
    if (std::strstr(message, "EOF") || std::strstr(message, "truncated") || std::strstr(message, "Not enough"))
        Fail("Truncated PNG data");
    Fail(std::string("Invalid PNG data: ") + message);
}

// The file read row by row, when it is one the row reader takes; else nothing.
std::optional<Picture> DecodeRows(const DecodeSource& source, int orientation)
{
    MemoryInput input{source.data};
    ReaderGuard guard;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, OnPngError, OnPngWarning);
    if (!guard.png || !(guard.info = png_create_info_struct(guard.png)))
        Fail("Invalid PNG data: out of memory");
    png_set_read_fn(guard.png, &input, ReadMemory);
    bool alpha = false;
    const Header header = ReadHeader(guard.png, guard.info, alpha);
    if (header == Header::Failed)
        FailPngText(input.message);
    if (header == Header::Other)
        return std::nullopt;
    const png_uint_32 width = png_get_image_width(guard.png, guard.info);
    const png_uint_32 height = png_get_image_height(guard.png, guard.info);
    PictureBuilder builder("PNG", RowShape{width, height, alpha, orientation}, source.fit);
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
    if (!ReadRows(guard.png, &builder, row.data(), height, channels))
        FailPngText(input.message);
    return builder.Finish();
}

}  // namespace

bool SniffPng(std::span<const uint8_t> data)
{
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return data.size() >= 8 && std::memcmp(data.data(), kSignature, 8) == 0;
}

Picture DecodePng(const DecodeSource& source)
{
    if (!SniffPng(source.data))
        Fail(source.data.size() < 8 ? "Truncated PNG data" : "Invalid PNG signature");
    CheckChunksBeforePixels(source.data);
    const int orientation = Orientation(source.data);
    if (std::optional<Picture> picture = DecodeRows(source, orientation))
        return std::move(*picture);
    ImageGuard guard;
    png_image& image = guard.image;
    if (!png_image_begin_read_from_memory(&image, source.data.data(), source.data.size()))
        FailPng(image);
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    PictureBuilder builder("PNG", RowShape{image.width, image.height, alpha, orientation}, source.fit);
    // An opaque picture kept whole is read into its bitmap itself; any other into rows
    // that the builder takes afterwards (libpng's reader wants the whole picture's rows).
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> rows;
    Bitmap* whole = alpha ? nullptr : builder.WholeBitmap();
    size_t stride = static_cast<size_t>(image.width) * channels;
    uint8_t* buffer = nullptr;
    if (whole) {
        stride = static_cast<size_t>(whole->Stride());
        buffer = whole->Bits();
    } else {
        rows.resize(stride * image.height);
        buffer = rows.data();
    }
    if (!png_image_finish_read(&image, nullptr, buffer, static_cast<png_int_32>(stride), nullptr))
        FailPng(image);
    for (png_uint_32 y = 0; y < image.height; ++y)
        builder.AddRow(buffer + y * stride, channels, ChannelOrder::Bgr);
    return builder.Finish();
}

}  // namespace imaging
