/*
 * Checks header sizes, makes blank pictures, computes fitted sizes and draws transparent pictures
 * over a background colour. NewPicture runs CheckPictureSize before it allocates the bitmap and
 * any alpha plane. Flatten copies the bitmap and passes each of its rows, with the matching slice
 * of the alpha plane, to FlattenRow.
 */
#include "imaging/picture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace imaging {

FittedSize FitInto(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight)
{
    int32_t w, h;
    // Equal ratios take the second branch. Example: 1000 x 701 into 300 x 300 gives 3.33 against
    // 2.34, so w = 300 and h = trunc(701 / 3.333) = 210.
    if (static_cast<double>(width) / boxWidth > static_cast<double>(height) / boxHeight) {
        const double r = static_cast<double>(width) / boxWidth;
        w = boxWidth;
        h = static_cast<int32_t>(std::trunc(height / r));
    } else {
        const double r = static_cast<double>(height) / boxHeight;
        h = boxHeight;
        w = static_cast<int32_t>(std::trunc(width / r));
    }
    // A very long, thin picture keeps at least one row or column rather than vanishing.
    return {std::max(w, 1), std::max(h, 1)};
}

void CheckPictureSize(const char* format, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        throw DecodeError(std::string("Invalid ") + format + " picture size (" + std::to_string(width) + " x " +
                          std::to_string(height) + ")");
    // Compared one side at a time first so that the product cannot overflow.
    if (width > kMaxPicturePixels || height > kMaxPicturePixels || width * height > kMaxPicturePixels)
        throw DecodeError(std::string(format) + " picture too large (" + std::to_string(width) + " x " +
                          std::to_string(height) + ", more than " + std::to_string(kMaxPicturePixels / 1'000'000) +
                          " megapixels)");
}

Picture NewPicture(const char* format, int64_t width, int64_t height, bool withAlpha)
{
    CheckPictureSize(format, width, height);
    Picture picture;
    picture.Pixels.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // Coverage 255 makes every pixel opaque until the decoder writes real values.
    if (withAlpha)
        picture.Alpha.assign(static_cast<size_t>(width * height), 255);
    return picture;
}

void FlattenRow(uint8_t* p, const uint8_t* a, int32_t width, TColor background)
{
    // Ordered B, G, R to match the pixel bytes.
    const int bg[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (int32_t x = 0; x < width; ++x, p += 3) {
        const int cover = a[x];
        if (cover == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * cover + bg[c] * (255 - cover) + 127) / 255);
    }
}

Bitmap Picture::Flatten(TColor background) const
{
    Bitmap out = Pixels;
    if (!HasAlpha())
        return out;
    const int32_t w = Width();
    for (int32_t y = 0; y < Height(); ++y)
        FlattenRow(out.Row(y), Alpha.data() + static_cast<size_t>(y) * w, w, background);
    return out;
}

}  // namespace imaging
