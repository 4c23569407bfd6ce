#include "imaging/orientation.h"

#include <cstring>
#include <utility>
#include <vector>

#include <libexif/exif-data.h>

namespace imaging {

namespace {

// Where the upright picture's pixel (x, y) lies in the stored one, w x h as stored.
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

}  // namespace

void ApplyOrientation(Picture& picture, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return;
    const int32_t w = picture.Width(), h = picture.Height();
    const bool swap = orientation >= 5;
    Picture out;
    out.Pixels.SetSize(swap ? h : w, swap ? w : h);
    if (picture.HasAlpha())
        out.Alpha.resize(picture.Alpha.size());
    const int32_t ow = out.Width();
    for (int32_t y = 0; y < out.Height(); ++y) {
        uint8_t* row = out.Pixels.Row(y);
        for (int32_t x = 0; x < ow; ++x) {
            const auto [sx, sy] = StoredPoint(orientation, x, y, w, h);
            std::memcpy(row + 3 * x, picture.Pixels.Row(sy) + 3 * sx, 3);
            if (!out.Alpha.empty())
                out.Alpha[static_cast<size_t>(y) * ow + x] = picture.Alpha[static_cast<size_t>(sy) * w + sx];
        }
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

}  // namespace imaging
