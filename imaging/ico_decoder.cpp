// Windows icons (.ico): a directory of images, each a device-independent bitmap with an
// AND mask or a PNG file. The largest image is shown, the deepest among equals.
#include <algorithm>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/dib.h"

namespace imaging {

bool SniffIco(std::span<const uint8_t> data)
{
    // Reserved 0, type 1 (icon), at least one image, its reserved byte 0.
    return data.size() >= 22 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0 &&
           (data[4] | data[5]) != 0 && data[9] == 0;
}

Picture DecodeIco(const DecodeSource& source)
{
    ByteReader in(source.data, "ICO");
    const uint16_t reserved = in.U16LE();
    const uint16_t type = in.U16LE();
    const uint16_t count = in.U16LE();
    if (reserved != 0 || (type != 1 && type != 2))
        Fail("Invalid ICO header");
    if (count == 0)
        Fail("ICO file holds no image");

    uint32_t bestOffset = 0, bestSize = 0;
    int64_t bestArea = -1;
    int bestDepth = -1;
    for (uint16_t i = 0; i < count; ++i) {
        const int w = in.U8(), h = in.U8();
        in.Skip(4);
        const int depth = in.U16LE();
        const uint32_t size = in.U32LE();
        const uint32_t offset = in.U32LE();
        const int64_t area = int64_t{w ? w : 256} * (h ? h : 256);
        if (area > bestArea || (area == bestArea && depth > bestDepth)) {
            bestArea = area, bestDepth = depth, bestOffset = offset, bestSize = size;
        }
    }
    if (bestOffset >= source.data.size())
        in.Truncated();
    std::span<const uint8_t> image =
        source.data.subspan(bestOffset, std::min<size_t>(bestSize, source.data.size() - bestOffset));
    if (SniffPng(image))
        return DecodePng(DecodeSource{image, {}});
    return DecodeDib(image, 0, true, "ICO");
}

}  // namespace imaging
