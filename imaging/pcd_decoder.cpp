// Kodak Photo CD (.pcd): the Base picture, 768 x 512, stored uncompressed at sector 96 in
// PhotoYCC with chroma at half resolution in both directions (two rows of luma, then one
// row of each chroma). The higher resolutions need Huffman residuals and are not read; the
// Base picture is the one the format guarantees.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

constexpr size_t kSignatureAt = 0x800;
constexpr size_t kOrientationAt = 0xE02;
constexpr size_t kBaseAt = 96 * 2048;
constexpr int kBaseWidth = 768;
constexpr int kBaseHeight = 512;

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// PhotoYCC to RGB as Kodak specifies it (luma scale 1.3584; chroma offsets 156 and 137).
void YccToBgr(int y, int c1, int c2, uint8_t* out)
{
    const double l = 1.3584 * y, cb = 2.2179 * (c1 - 156), cr = 1.8215 * (c2 - 137);
    out[2] = Clamp(l + cr);
    out[1] = Clamp(l - 0.194 * cb - 0.509 * cr);
    out[0] = Clamp(l + cb);
}

}  // namespace

bool SniffPcd(std::span<const uint8_t> data)
{
    return data.size() >= kSignatureAt + 7 && std::memcmp(data.data() + kSignatureAt, "PCD_IPI", 7) == 0;
}

Picture DecodePcd(const DecodeSource& source)
{
    ByteReader in(source.data, "PCD");
    in.Seek(kSignatureAt);
    if (std::memcmp(in.Bytes(7).data(), "PCD_IPI", 7) != 0)
        Fail("Invalid PCD signature");
    in.Seek(kOrientationAt);
    const int rotation = in.U8() & 3;  // quarter turns the scanner recorded
    in.Seek(kBaseAt);

    Picture landscape = NewPicture("PCD", kBaseWidth, kBaseHeight);
    for (int y = 0; y < kBaseHeight; y += 2) {
        std::span<const uint8_t> luma0 = in.Bytes(kBaseWidth);
        std::span<const uint8_t> luma1 = in.Bytes(kBaseWidth);
        std::span<const uint8_t> c1 = in.Bytes(kBaseWidth / 2);
        std::span<const uint8_t> c2 = in.Bytes(kBaseWidth / 2);
        uint8_t* out0 = landscape.Pixels.Row(y);
        uint8_t* out1 = landscape.Pixels.Row(y + 1);
        for (int x = 0; x < kBaseWidth; ++x) {
            YccToBgr(luma0[x], c1[x / 2], c2[x / 2], out0 + 3 * x);
            YccToBgr(luma1[x], c1[x / 2], c2[x / 2], out1 + 3 * x);
        }
    }
    if (rotation == 0)
        return landscape;

    // 1: the picture stands upright after a quarter turn counter-clockwise; 3: clockwise;
    // 2: half a turn.
    const bool quarter = rotation != 2;
    Picture p = NewPicture("PCD", quarter ? kBaseHeight : kBaseWidth, quarter ? kBaseWidth : kBaseHeight);
    for (int y = 0; y < kBaseHeight; ++y) {
        for (int x = 0; x < kBaseWidth; ++x) {
            int tx, ty;
            if (rotation == 1)
                tx = y, ty = kBaseWidth - 1 - x;
            else if (rotation == 3)
                tx = kBaseHeight - 1 - y, ty = x;
            else
                tx = kBaseWidth - 1 - x, ty = kBaseHeight - 1 - y;
            std::memcpy(p.Pixels.Row(ty) + 3 * tx, landscape.Pixels.Row(y) + 3 * x, 3);
        }
    }
    return p;
}

}  // namespace imaging
