// PNG through libpng's simplified reading interface, from memory. It converts every colour
// type and depth to 8-bit BGR or BGRA and keeps its own setjmp inside libpng.
#include <cstring>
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

[[noreturn]] void FailPng(const png_image& image)
{
    const char* message = image.message;
    // libpng names a short file in several ways; say it once, plainly.
    if (std::strstr(message, "EOF") || std::strstr(message, "truncated") || std::strstr(message, "Not enough"))
        Fail("Truncated PNG data");
    Fail(std::string("Invalid PNG data: ") + message);
}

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
    ImageGuard guard;
    png_image& image = guard.image;
    if (!png_image_begin_read_from_memory(&image, source.data.data(), source.data.size()))
        FailPng(image);
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    PictureBuilder builder("PNG", RowShape{image.width, image.height, alpha, Orientation(source.data)}, source.fit);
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
