/*
 * Copies decoder rows into a picture's bitmap, always stored blue, green, red, and fills its alpha
 * plane only from four-channel input when the picture already has that plane.
 */
#include "imaging/interleaved.h"

#include <algorithm>

namespace imaging {

void CopyInterleavedRows(Picture& picture, const uint8_t* rows, size_t stride, int channels, ChannelOrder order)
{
    const size_t w = static_cast<size_t>(picture.Width());
    // Offset of the red byte in each input pixel; for Rgb, input R,G,B is written out as B,G,R.
    const int red = order == ChannelOrder::Rgb ? 0 : 2;
    const bool alpha = channels == 4 && picture.HasAlpha();
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const uint8_t* in = rows + static_cast<size_t>(y) * stride;
        uint8_t* out = picture.Pixels.Row(y);
        uint8_t* a = alpha ? picture.Alpha.data() + y * w : nullptr;
        for (size_t x = 0; x < w; ++x, in += channels, out += 3) {
            out[0] = in[2 - red];
            out[1] = in[1];
            out[2] = in[red];
            if (a)
                a[x] = in[3];
        }
    }
}

void DropOpaqueAlpha(Picture& picture)
{
    // An empty plane also passes, and clear() then changes nothing.
    if (std::all_of(picture.Alpha.begin(), picture.Alpha.end(), [](uint8_t a) { return a == 255; }))
        picture.Alpha.clear();
}

}  // namespace imaging
