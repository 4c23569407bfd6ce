// SGI images (.sgi, .rgb, .rgba, .bw): 1 to 4 channels of 8 or 16 bits, stored channel
// by channel and bottom row first, verbatim or run-length with a table of row offsets.
#include <string>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

// One row of one channel, run-length encoded: a count byte (or word) whose top bit says
// "copy the next count values" and otherwise "repeat the next value count times".
void DecodeRleRow(ByteReader& in, int bpc, std::vector<uint8_t>& row)
{
    size_t x = 0;
    auto value = [&]() -> uint8_t { return bpc == 2 ? static_cast<uint8_t>(in.U16BE() >> 8) : in.U8(); };
    for (;;) {
        const unsigned packet = bpc == 2 ? in.U16BE() : in.U8();
        const unsigned count = packet & 0x7F;
        if (!count)
            return;
        if (x + count > row.size())
            Fail("Invalid SGI data (row overrun)");
        if (packet & 0x80) {
            for (unsigned i = 0; i < count; ++i)
                row[x++] = value();
        } else {
            const uint8_t v = value();
            for (unsigned i = 0; i < count; ++i)
                row[x++] = v;
        }
    }
}

}  // namespace

bool SniffSgi(std::span<const uint8_t> data)
{
    return data.size() >= 512 && data[0] == 0x01 && data[1] == 0xDA && data[2] <= 1 && (data[3] == 1 || data[3] == 2);
}

Picture DecodeSgi(const DecodeSource& source)
{
    ByteReader in(source.data, "SGI");
    if (in.U16BE() != 474)
        Fail("Invalid SGI signature");
    const uint8_t storage = in.U8();
    const uint8_t bpc = in.U8();
    const uint16_t dimension = in.U16BE();
    const uint16_t xsize = in.U16BE();
    uint16_t ysize = in.U16BE();
    uint16_t zsize = in.U16BE();
    in.Seek(104);
    const int32_t colourMap = in.S32BE();
    if (storage > 1 || (bpc != 1 && bpc != 2) || dimension < 1 || dimension > 3)
        Fail("Invalid SGI header");
    if (colourMap != 0)
        Fail("Unsupported SGI colour map type " + std::to_string(colourMap));
    if (dimension == 1)
        ysize = 1;
    if (dimension < 3)
        zsize = 1;
    if (zsize == 0)
        Fail("Invalid SGI header");
    CheckPictureSize("SGI", xsize, ysize);

    const int channels = zsize > 4 ? 4 : zsize;
    if (storage == 0 && source.data.size() < 512 + static_cast<size_t>(xsize) * ysize * bpc * channels)
        in.Truncated();
    std::vector<uint32_t> starts;
    if (storage == 1) {
        // A row takes at least its start and length in the tables, a packet of 2 values per
        // 127 samples and an end: no smaller file can fill the picture, whatever rows the
        // tables make share their bytes.
        const size_t minimumRowBytes = 8 + (2 * ((size_t{xsize} + 126) / 127) + 1) * bpc;
        if ((source.data.size() - std::min<size_t>(source.data.size(), 512)) / minimumRowBytes <
            static_cast<size_t>(ysize) * channels)
            in.Truncated();
        in.Seek(512);
        starts.resize(static_cast<size_t>(ysize) * channels);
        // Offsets of channel z, row y at index z * ysize + y; only the channels used are read.
        for (int z = 0; z < channels; ++z)
            for (size_t y = 0; y < ysize; ++y)
                starts[z * ysize + y] = in.U32BE();
    }

    Picture p = NewPicture("SGI", xsize, ysize, channels == 2 || channels == 4);
    std::vector<uint8_t> row(xsize);
    for (int z = 0; z < channels; ++z) {
        for (size_t y = 0; y < ysize; ++y) {
            if (storage == 1) {
                in.Seek(starts[z * ysize + y]);
                std::fill(row.begin(), row.end(), 0);
                DecodeRleRow(in, bpc, row);
            } else {
                in.Seek(512 + ((static_cast<size_t>(z) * ysize + y) * xsize) * bpc);
                std::span<const uint8_t> raw = in.Bytes(static_cast<size_t>(xsize) * bpc);
                for (size_t x = 0; x < xsize; ++x)
                    row[x] = raw[x * bpc];  // 16-bit samples are big-endian: the high byte first
            }
            const int32_t picY = static_cast<int32_t>(ysize - 1 - y);
            uint8_t* out = p.Pixels.Row(picY);
            const bool alphaChannel = (channels == 2 && z == 1) || z == 3;
            for (size_t x = 0; x < xsize; ++x) {
                if (alphaChannel) {
                    p.Alpha[static_cast<size_t>(picY) * xsize + x] = row[x];
                } else if (channels <= 2) {
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
                } else {
                    out[3 * x + 2 - z] = row[x];  // red, green, blue into B, G, R order
                }
            }
        }
    }
    return p;
}

}  // namespace imaging
