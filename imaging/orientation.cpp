#include "imaging/orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <libexif/exif-data.h>

namespace imaging {

namespace {

// Copies a plane of pixels of kBytes each into its upright place. The stored pixel of the
// upright one (x, y) lies at origin + x * stepX + y * stepY bytes: each orientation is a
// linear map. When a row of the upright picture walks a column of the stored one (5..8),
// the work goes tile by tile, so that both sides of a tile stay in cache.
template <size_t kBytes>
void TurnPlane(int orientation, const uint8_t* stored, int64_t storedStride, int32_t w, int32_t h, uint8_t* out,
               int64_t outStride, int32_t ow, int32_t oh)
{
    auto offset = [&](std::pair<int32_t, int32_t> p) { return p.second * storedStride + int64_t{p.first} * kBytes; };
    const int64_t origin = offset(StoredPoint(orientation, 0, 0, w, h));
    const int64_t stepX = offset(StoredPoint(orientation, 1, 0, w, h)) - origin;
    const int64_t stepY = offset(StoredPoint(orientation, 0, 1, w, h)) - origin;
    // Offsets are counted as integers: a pointer one step past the last pixel could lie
    // before the start of the plane.
    if (stepX == kBytes || stepX == -int64_t{kBytes}) {
        for (int32_t y = 0; y < oh; ++y) {
            int64_t at = origin + y * stepY;
            uint8_t* d = out + y * outStride;
            for (int32_t x = 0; x < ow; ++x, at += stepX, d += kBytes)
                std::memcpy(d, stored + at, kBytes);
        }
        return;
    }
    constexpr int32_t kTile = 64;
    for (int32_t y0 = 0; y0 < oh; y0 += kTile) {
        const int32_t y1 = std::min(oh, y0 + kTile);
        for (int32_t x0 = 0; x0 < ow; x0 += kTile) {
            const int32_t x1 = std::min(ow, x0 + kTile);
            for (int32_t x = x0; x < x1; ++x) {
                int64_t at = origin + x * stepX + y0 * stepY;
                for (int32_t y = y0; y < y1; ++y, at += stepY)
                    std::memcpy(out + y * outStride + int64_t{x} * kBytes, stored + at, kBytes);
            }
        }
    }
}

}  // namespace

std::pair<int32_t, int32_t> StoredPoint(int orientation, int32_t x, int32_t y, int32_t w, int32_t h)
{
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

void ApplyOrientation(Picture& picture, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return;
    const int32_t w = picture.Width(), h = picture.Height();
    const bool swap = orientation >= 5;
    Picture out;
    out.Pixels.SetSize(swap ? h : w, swap ? w : h);
    const int32_t ow = out.Width(), oh = out.Height();
    TurnPlane<3>(orientation, picture.Pixels.Bits(), picture.Pixels.Stride(), w, h, out.Pixels.Bits(),
                 out.Pixels.Stride(), ow, oh);
    if (picture.HasAlpha()) {
        out.Alpha.resize(picture.Alpha.size());
        TurnPlane<1>(orientation, picture.Alpha.data(), w, w, h, out.Alpha.data(), ow, ow, oh);
    }
    picture = std::move(out);
}

int ExifOrientation(std::span<const uint8_t> exifBlock)
{
    // libexif finds the block by its "Exif\0\0" header; a PNG's eXIf chunk has none.
    static constexpr uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<uint8_t> block;
    if (exifBlock.size() < 6 || std::memcmp(exifBlock.data(), kHeader, 6) != 0)
        block.assign(kHeader, kHeader + 6);
    block.insert(block.end(), exifBlock.begin(), exifBlock.end());

    ExifData* data = exif_data_new();
    if (!data)
        return 1;
    // Read only what the file says: no entries made up to complete the block.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, block.data(), static_cast<unsigned int>(block.size()));
    int orientation = 1;
    if (ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
    exif_data_unref(data);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

int ExifItemOrientation(std::span<const uint8_t> item)
{
    const auto startsBlock = [](std::span<const uint8_t> b) {
        return b.size() >= 4 && (std::memcmp(b.data(), "II", 2) == 0 || std::memcmp(b.data(), "MM", 2) == 0 ||
                                 std::memcmp(b.data(), "Exif", 4) == 0);
    };
    if (item.size() >= 4) {
        const uint32_t offset = static_cast<uint32_t>(item[0]) << 24 | item[1] << 16 | item[2] << 8 | item[3];
        if (offset <= item.size() - 4 && startsBlock(item.subspan(4 + offset)))
            return ExifOrientation(item.subspan(4 + offset));
    }
    return ExifOrientation(item);
}

}  // namespace imaging
