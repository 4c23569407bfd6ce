/*
 * Encodes a bitmap as an 8-bit BGR PNG in memory through libpng's simplified writer; SavePng
 * writes those bytes to a file.
 */
#include "imaging/png_encoder.h"

#include <fstream>
#include <string>

#include <png.h>

#include "imaging/byte_reader.h"

namespace imaging {

std::vector<uint8_t> EncodePng(const Bitmap& bitmap)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.Width());
    image.height = static_cast<png_uint_32>(bitmap.Height());
    image.format = PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    const png_int_32 stride = bitmap.Stride();
    // Given no buffer, this first call only sets size to the bytes needed; the second writes into
    // a buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.Bits(), stride, nullptr))
        Fail(std::string("Cannot write PNG: ") + image.message);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, bitmap.Bits(), stride, nullptr))
        Fail(std::string("Cannot write PNG: ") + image.message);
    // The second call sets size to the bytes it wrote.
    bytes.resize(size);
    return bytes;
}

void SavePng(const Bitmap& bitmap, const std::filesystem::path& file)
{
    const std::vector<uint8_t> bytes = EncodePng(bitmap);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened and a failed write both leave the stream failed, so this one
    // check covers both.
    if (!out.flush())
        Fail("Cannot write " + file.string());
}

}  // namespace imaging
