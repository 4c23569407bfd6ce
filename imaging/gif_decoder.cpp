// GIF through giflib, from memory: the first image of the file on its logical screen.
// Animated files therefore show their first frame. Transparent pixels, and the parts of
// the screen the first image leaves uncovered, get alpha 0 over black.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

struct MemoryInput {
    std::span<const uint8_t> data;
    size_t pos;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int size)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), in->data.size() - in->pos);
    std::memcpy(buffer, in->data.data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

[[noreturn]] void FailGif(int error)
{
    switch (error) {
    case D_GIF_ERR_NOT_GIF_FILE:
        Fail("Invalid GIF signature");
    case D_GIF_ERR_WRONG_RECORD:
        Fail("Unknown GIF block type");
    case D_GIF_ERR_READ_FAILED:
        Fail("Truncated GIF data");
    default:
        Fail("Invalid GIF data");
    }
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

// The transparent colour index of a graphic control extension, or -1.
int TransparentIndex(const GifByteType* block)
{
    if (block && block[0] >= 4 && (block[1] & 1))
        return block[4];
    return -1;
}

// Row order of an interlaced image: every 8th row from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

}  // namespace

bool SniffGif(std::span<const uint8_t> data)
{
    return data.size() >= 6 && std::memcmp(data.data(), "GIF8", 4) == 0;
}

// The screen a first image smaller than it may have whatever its size: a few megabytes.
constexpr int64_t kFreeScreenPixels = 4'000'000;

Picture DecodeGif(const DecodeSource& source)
{
    const std::span<const uint8_t> data = source.data;
    if (data.size() < 6)
        Fail(data.size() >= 3 && std::memcmp(data.data(), "GIF", 3) == 0 ? "Truncated GIF data"
                                                                           : "Invalid GIF signature");
    if (std::memcmp(data.data(), "GIF", 3) != 0)
        Fail("Invalid GIF signature");
    if (std::memcmp(data.data() + 3, "87a", 3) != 0 && std::memcmp(data.data() + 3, "89a", 3) != 0)
        Fail("Unsupported GIF version");

    MemoryInput input{data, 0};
    int error = 0;
    GifCloser closer{DGifOpen(&input, ReadMemory, &error)};
    GifFileType* gif = closer.gif;
    if (!gif)
        FailGif(error);

    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            FailGif(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            Fail("Invalid GIF data: no image");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                FailGif(gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE)
                transparent = TransparentIndex(block);
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    FailGif(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            Fail("Unknown GIF block type");
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            FailGif(gif->Error);
        break;
    }

    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0)
        Fail("Invalid GIF data: empty image");
    CheckPictureSize("GIF", frame.Width, frame.Height);
    // The first image's own bitmap when it covers the logical screen, else the screen.
    const bool covers = frame.Left == 0 && frame.Top == 0 && frame.Width >= gif->SWidth && frame.Height >= gif->SHeight;
    const int width = covers ? frame.Width : gif->SWidth;
    const int height = covers ? frame.Height : gif->SHeight;
    const bool uncovered = !covers;
    // What the file can give: a 12-bit code stands for at most 4096 pixels of the frame, and
    // the screen around a smaller frame is drawn from its header alone, so a large screen
    // must come with a frame that fills a fair part of it.
    const int64_t framePixels = int64_t{frame.Width} * frame.Height, screenPixels = int64_t{width} * height;
    if (static_cast<uint64_t>(framePixels) / 2730 > data.size() - std::min(data.size(), input.pos))
        Fail("Truncated GIF data");
    if (screenPixels > kFreeScreenPixels && screenPixels / 4 > framePixels)
        Fail("Invalid GIF data: a logical screen far larger than its first image");
    Picture picture = NewPicture("GIF", width, height, uncovered || transparent >= 0);
    if (uncovered)
        std::fill(picture.Alpha.begin(), picture.Alpha.end(), 0);

    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    const int colours = map ? map->ColorCount : 0;
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    for (int row : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            FailGif(gif->Error);
        const int y = frame.Top + row;
        if (y < 0 || y >= height)
            continue;
        uint8_t* out = picture.Pixels.Row(y);
        for (int i = 0; i < frame.Width; ++i) {
            const int x = frame.Left + i;
            if (x < 0 || x >= width)
                continue;
            const int index = line[static_cast<size_t>(i)];
            const size_t at = static_cast<size_t>(y) * width + x;
            if (index == transparent) {
                picture.Alpha[at] = 0;
                continue;
            }
            if (picture.HasAlpha())
                picture.Alpha[at] = 255;
            if (index < colours) {
                const GifColorType& c = map->Colors[index];
                out[3 * x] = c.Blue;
                out[3 * x + 1] = c.Green;
                out[3 * x + 2] = c.Red;
            }
        }
    }
    return picture;
}

}  // namespace imaging
