// Alias/Wavefront RLA (.rla, .rpf): a 740-byte big-endian header, a table of scan-line
// offsets (bottom row first), and per scan line each channel run-length encoded: red,
// green, blue, then the matte, which is the picture's alpha.
#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

constexpr size_t kHeaderSize = 740;
constexpr size_t kChannelNamesAt = 580;

}  // namespace

bool SniffRla(std::span<const uint8_t> data)
{
    // No magic number: a plausible header that names its channels "rgb".
    return data.size() >= kHeaderSize && std::memcmp(data.data() + kChannelNamesAt, "rgb", 3) == 0 &&
           data[20] == 0 && data[21] >= 1 && data[21] <= 3;
}

Picture DecodeRla(const DecodeSource& source)
{
    ByteReader in(source.data, "RLA");
    in.Seek(8);
    const int64_t left = in.S16BE(), right = in.S16BE(), bottom = in.S16BE(), top = in.S16BE();
    in.Seek(20);
    const int16_t colourChannels = in.S16BE();
    const int16_t matteChannels = in.S16BE();
    in.Seek(658);
    const int16_t channelBits = in.S16BE();
    in.Seek(662);
    const int16_t matteBits = in.S16BE();
    in.Seek(kHeaderSize);
    if (colourChannels < 1 || colourChannels > 3 || matteChannels < 0 || matteChannels > 1)
        Fail("Unsupported RLA channels (" + std::to_string(colourChannels) + " colour, " +
             std::to_string(matteChannels) + " matte)");
    if (channelBits != 8 || (matteChannels && matteBits != 8))
        Fail("Unsupported RLA channel depth " + std::to_string(channelBits));
    const int64_t width = right - left + 1, height = top - bottom + 1;
    CheckPictureSize("RLA", width, height);

    // A scan line takes its offset and, per channel, its length and a packet of 2 bytes per
    // 128 samples: no smaller file can fill the picture, whatever lines the offsets make share
    // their bytes.
    const int channels = colourChannels + matteChannels;
    const size_t minimumLineBytes = 4 + static_cast<size_t>(channels) * (2 + 2 * ((static_cast<size_t>(width) + 127) / 128));
    if (in.Remaining() / minimumLineBytes < static_cast<size_t>(height))
        in.Truncated();
    std::vector<uint32_t> offsets(static_cast<size_t>(height));
    for (uint32_t& o : offsets)
        o = in.U32BE();

    Picture p = NewPicture("RLA", width, height, matteChannels > 0);
    std::vector<uint8_t> samples(static_cast<size_t>(width));
    for (int64_t row = 0; row < height; ++row) {
        in.Seek(offsets[static_cast<size_t>(row)]);
        const int32_t y = static_cast<int32_t>(height - 1 - row);
        uint8_t* out = p.Pixels.Row(y);
        for (int c = 0; c < channels; ++c) {
            std::fill(samples.begin(), samples.end(), 0);
            const int16_t length = in.S16BE();
            if (length < 0)
                Fail("Invalid RLA data");
            const size_t end = in.Position() + static_cast<size_t>(length);
            size_t x = 0;
            // A signed count: negative copies -count bytes, otherwise repeats the next byte count + 1 times.
            while (in.Position() < end) {
                const int count = static_cast<int8_t>(in.U8());
                if (count < 0) {
                    for (int i = 0; i < -count; ++i) {
                        const uint8_t v = in.U8();
                        if (x < samples.size())
                            samples[x++] = v;
                    }
                } else {
                    const uint8_t v = in.U8();
                    for (int i = 0; i <= count && x < samples.size(); ++i)
                        samples[x++] = v;
                }
            }
            for (int64_t i = 0; i < width; ++i) {
                const uint8_t v = samples[static_cast<size_t>(i)];
                if (c == colourChannels)
                    p.Alpha[static_cast<size_t>(y) * width + i] = v;
                else if (colourChannels == 1)
                    out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = v;
                else
                    out[3 * i + 2 - c] = v;
            }
        }
    }
    return p;
}

}  // namespace imaging
