// Photoshop documents (.psd, .pdd): the merged picture that follows the layers, raw or
// PackBits-compressed, in bitmap, grey, indexed, RGB, CMYK, duotone, multichannel or Lab
// mode at 1, 8 or 16 bits a channel. Layers are not composed again: the merged picture is
// what Photoshop saved as the document's appearance, so it is shown opaque.
#include <algorithm>
#include <string>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/lab.h"

namespace imaging {

namespace {

enum Mode { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kMultichannel = 7, kDuotone = 8, kLab = 9 };

// PackBits: a signed count n; 0..127 copies the next n + 1 bytes, -1..-127 repeats the
// next byte 1 - n times, -128 does nothing.
void UnpackBits(ByteReader& in, size_t packedBytes, std::vector<uint8_t>& row)
{
    const size_t end = in.Position() + packedBytes;
    size_t x = 0;
    while (in.Position() < end && x < row.size()) {
        const int n = static_cast<int8_t>(in.U8());
        if (n >= 0) {
            for (int i = 0; i <= n; ++i) {
                const uint8_t v = in.U8();
                if (x < row.size())
                    row[x++] = v;
            }
        } else if (n != -128) {
            const uint8_t v = in.U8();
            for (int i = 0; i < 1 - n && x < row.size(); ++i)
                row[x++] = v;
        }
    }
}

}  // namespace

bool SniffPsd(std::span<const uint8_t> data)
{
    return data.size() >= 26 && data[0] == '8' && data[1] == 'B' && data[2] == 'P' && data[3] == 'S' && data[4] == 0 &&
           data[5] == 1;
}

Picture DecodePsd(const DecodeSource& source)
{
    ByteReader in(source.data, "PSD");
    if (in.U32BE() != 0x38425053)  // "8BPS"
        Fail("Invalid PSD signature");
    const uint16_t version = in.U16BE();
    if (version != 1)
        Fail("Unsupported PSD version " + std::to_string(version));
    in.Skip(6);
    const uint16_t channels = in.U16BE();
    const uint32_t height = in.U32BE();
    const uint32_t width = in.U32BE();
    const uint16_t depth = in.U16BE();
    const uint16_t mode = in.U16BE();
    if (channels < 1 || channels > 56)
        Fail("Invalid PSD header");
    if (depth != 1 && depth != 8 && depth != 16)
        Fail("Unsupported PSD bit depth " + std::to_string(depth));
    int needed = 1;
    switch (mode) {
    case kBitmap:
        if (depth != 1)
            Fail("Invalid PSD header");
        break;
    case kGrey:
    case kIndexed:
    case kDuotone:
    case kMultichannel:
        break;
    case kRgb:
    case kLab:
        needed = 3;
        break;
    case kCmyk:
        needed = 4;
        break;
    default:
        Fail("Unsupported PSD colour mode " + std::to_string(mode));
    }
    if (channels < needed || (depth == 1 && mode != kBitmap))
        Fail("Invalid PSD header");
    CheckPictureSize("PSD", width, height);

    const uint32_t modeDataLength = in.U32BE();
    std::span<const uint8_t> modeData = in.Bytes(modeDataLength);
    if (mode == kIndexed && modeDataLength < 768)
        Fail("Invalid PSD data (no palette)");
    in.Skip(in.U32BE());  // image resources
    in.Skip(in.U32BE());  // layers and masks
    const uint16_t compression = in.U16BE();
    if (compression > 1)
        Fail("Unsupported PSD compression " + std::to_string(compression));

    const size_t rowBytes = depth == 1 ? (width + 7) / 8 : static_cast<size_t>(width) * (depth / 8);
    const size_t rows = static_cast<size_t>(channels) * height;
    // Where each row of each channel starts.
    // The tables below grow with the row count, and the picture with the row size: make sure
    // the file holds them first. A PackBits row takes at least 2 bytes per 128.
    const size_t minimumRowBytes = compression == 1 ? 2 + 2 * ((rowBytes + 127) / 128) : rowBytes;
    if (in.Remaining() / minimumRowBytes < static_cast<size_t>(needed) * height)
        in.Truncated();
    std::vector<size_t> rowStart(static_cast<size_t>(needed) * height + 1);
    std::vector<uint16_t> packedLength;
    if (compression == 1) {
        packedLength.resize(static_cast<size_t>(needed) * height);
        for (size_t i = 0; i < rows; ++i) {
            const uint16_t n = in.U16BE();
            if (i < packedLength.size())
                packedLength[i] = n;
        }
        size_t at = in.Position();
        for (size_t i = 0; i < packedLength.size(); ++i) {
            rowStart[i] = at;
            at += packedLength[i];
        }
    } else {
        for (size_t i = 0; i < rowStart.size(); ++i)
            rowStart[i] = in.Position() + i * rowBytes;
    }

    Picture p = NewPicture("PSD", width, height);
    std::vector<std::vector<uint8_t>> row(static_cast<size_t>(needed), std::vector<uint8_t>(rowBytes));
    std::vector<std::vector<uint8_t>> sample(static_cast<size_t>(needed), std::vector<uint8_t>(width));
    for (size_t y = 0; y < height; ++y) {
        for (int c = 0; c < needed; ++c) {
            const size_t index = static_cast<size_t>(c) * height + y;
            in.Seek(rowStart[index]);
            if (compression == 1) {
                std::fill(row[c].begin(), row[c].end(), 0);
                UnpackBits(in, packedLength[index], row[c]);
            } else {
                std::span<const uint8_t> raw = in.Bytes(rowBytes);
                std::copy(raw.begin(), raw.end(), row[c].begin());
            }
            for (size_t x = 0; x < width; ++x) {
                if (depth == 1)
                    sample[c][x] = (row[c][x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;  // 1 is black
                else
                    sample[c][x] = row[c][x * (depth / 8)];  // 16-bit: big-endian, the high byte first
            }
        }
        uint8_t* out = p.Pixels.Row(static_cast<int32_t>(y));
        for (size_t x = 0; x < width; ++x, out += 3) {
            switch (mode) {
            case kIndexed: {
                const uint8_t i = sample[0][x];
                out[0] = modeData[512 + i], out[1] = modeData[256 + i], out[2] = modeData[i];
                break;
            }
            case kRgb:
                out[0] = sample[2][x], out[1] = sample[1][x], out[2] = sample[0][x];
                break;
            case kCmyk: {
                // Stored inverted: 255 is no ink.
                const int k = sample[3][x];
                out[0] = static_cast<uint8_t>((sample[2][x] * k + 127) / 255);
                out[1] = static_cast<uint8_t>((sample[1][x] * k + 127) / 255);
                out[2] = static_cast<uint8_t>((sample[0][x] * k + 127) / 255);
                break;
            }
            case kLab:
                LabToBgr(sample[0][x] * 100.0 / 255.0, sample[1][x] - 128.0, sample[2][x] - 128.0, kLabD50, out);
                break;
            default:  // bitmap, grey, duotone (its grey), multichannel (its first channel)
                out[0] = out[1] = out[2] = sample[0][x];
                break;
            }
        }
    }
    return p;
}

}  // namespace imaging
