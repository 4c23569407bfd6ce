// Paint Shop Pro pictures (.psp): a signature, then blocks ("~BK\0", an id, a length).
// The picture is the composition of its raster layers, bottom first, each through its
// opacity and transparency mask (every blend mode is drawn as normal). Channels are
// uncompressed, run-length or LZ77 (zlib) compressed.
//
// Version 3 files (Paint Shop Pro 5) give block headers an extra length and their chunks
// fixed layouts; later versions start every chunk with its own length, which lets us skip
// fields added after the ones we read.
//
// Cost follows the file: a chunk stays inside its block, a channel's packed bytes are its
// own block's, a channel whose packed bytes cannot expand to its size is refused before
// anything is allocated, and the channels are expanded a piece at a time while the layer
// is drawn, so no layer waits whole in memory.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
constexpr size_t kSignatureLength = sizeof kSignature - 1;

enum BlockId : uint16_t { kImageBlock = 0, kColourBlock = 2, kLayerBankBlock = 3, kLayerBlock = 4, kChannelBlock = 5 };
enum Compression : uint16_t { kNone = 0, kRle = 1, kLz77 = 2 };
enum BitmapType : uint16_t { kImageBitmap = 0, kTransparencyMask = 1 };
enum ChannelType : uint16_t { kComposite = 0, kRed = 1, kGreen = 2, kBlue = 3 };

struct Block {
    uint16_t id;
    size_t start;  // first byte after the header
    size_t end;
};

struct Context {
    ByteReader& in;
    int version;
    int64_t width = 0, height = 0;
    uint16_t compression = kNone;
    uint16_t depth = 24;
    bool haveAttributes = false;
    std::array<std::array<uint8_t, 3>, 256> palette{};  // b, g, r
};

Block ReadBlockHeader(Context& c, size_t limit)
{
    ByteReader& in = c.in;
    if (std::memcmp(in.Bytes(4).data(), "~BK\0", 4) != 0)
        Fail("Invalid PSP block");
    Block b{in.U16LE(), 0, 0};
    if (c.version < 4)
        in.Skip(4);  // the initial data length
    const uint32_t length = in.U32LE();
    b.start = in.Position();
    if (length > limit - std::min(limit, b.start))
        in.Truncated();
    b.end = b.start + length;
    return b;
}

// Later versions open every chunk with its length (counting the length itself): returns
// where the chunk ends, or 0 for version 3. A chunk lies within its block (blockEnd): one
// whose length points past it would have the next block's bytes read as its own.
size_t ChunkEnd(Context& c, size_t blockEnd)
{
    if (c.version < 4)
        return 0;
    const size_t start = c.in.Position();
    const uint32_t length = c.in.U32LE();
    if (length < 4 || length > blockEnd - std::min(blockEnd, start))
        Fail("Invalid PSP chunk");
    return start + length;
}

void EndChunk(Context& c, size_t end)
{
    if (end)
        c.in.Seek(end);
}

// The most one packed byte can stand for: 127 in a run of 2 bytes, about 1032 in a
// deflate stream.
size_t MostPerPackedByte(uint16_t compression)
{
    return compression == kNone ? 1 : compression == kRle ? 63 : 1032;
}

void ReadAttributes(Context& c, const Block& block)
{
    ByteReader& in = c.in;
    const size_t end = ChunkEnd(c, block.end);
    c.width = in.S32LE();
    c.height = in.S32LE();
    in.Skip(8 + 1);  // resolution, its unit
    c.compression = in.U16LE();
    c.depth = in.U16LE();
    EndChunk(c, end);
    if (c.compression > kLz77)
        Fail("Unsupported PSP compression " + std::to_string(c.compression));
    if (c.depth != 1 && c.depth != 4 && c.depth != 8 && c.depth != 24)
        Fail("Unsupported PSP bit depth " + std::to_string(c.depth));
    CheckPictureSize("PSP", c.width, c.height);
    // The canvas is allocated once a layer is read, however small the layers: the file must
    // hold at least what one channel covering it would take.
    if (static_cast<uint64_t>(c.width * c.height) / MostPerPackedByte(c.compression) > in.Size())
        in.Truncated();
    c.haveAttributes = true;
}

void ReadPalette(Context& c, const Block& block)
{
    const size_t end = ChunkEnd(c, block.end);
    const uint32_t entries = c.in.U32LE();
    EndChunk(c, end);
    // Entries past the block are not the palette's: the count is bounded by the bytes there.
    if (entries > (block.end - std::min(block.end, c.in.Position())) / 4)
        c.in.Truncated();
    for (uint32_t i = 0; i < entries; ++i) {
        std::span<const uint8_t> e = c.in.Bytes(4);  // blue, green, red, unused
        if (i < 256)
            c.palette[i] = {e[0], e[1], e[2]};
    }
}

// One channel's bytes, expanded a piece at a time as the layer is drawn: the stream of
// rows, each stride bytes, of which the first are the samples and the rest padding.
class ChannelStream {
public:
    ChannelStream(uint16_t compression, std::span<const uint8_t> packed, size_t size)
        : m_compression(compression), m_packed(packed), m_left(size)
    {
        if (packed.size() < size / MostPerPackedByte(compression))
            Fail("Truncated PSP data");
        m_buffer.resize(std::min(size, kPiece));
        if (compression == kLz77) {
            if (inflateInit(&m_z) != Z_OK)
                Fail("Invalid PSP data (zlib)");
            m_zlib = true;
            m_z.next_in = const_cast<Bytef*>(packed.data());
            m_z.avail_in = static_cast<uInt>(packed.size());
        }
    }
    ~ChannelStream()
    {
        if (m_zlib)
            inflateEnd(&m_z);
    }
    ChannelStream(const ChannelStream&) = delete;
    ChannelStream& operator=(const ChannelStream&) = delete;

    // The next n bytes (n at most kPiece).
    const uint8_t* Take(size_t n)
    {
        if (m_have - m_at < n)
            Refill(n);
        const uint8_t* bytes = m_buffer.data() + m_at;
        m_at += n;
        return bytes;
    }
    void Skip(size_t n)
    {
        for (size_t step; n > 0; n -= step)
            Take(step = std::min(n, kPiece));
    }

    static constexpr size_t kPiece = 64 * 1024;

private:
    void Refill(size_t n)
    {
        const size_t kept = m_have - m_at;
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, kept);
        m_at = 0;
        m_have = kept;
        const size_t want = std::min(m_buffer.size() - kept, m_left);
        if (kept + want < n)
            Fail("Truncated PSP data");
        Produce(m_buffer.data() + kept, want);
        m_have += want;
        m_left -= want;
    }

    void Produce(uint8_t* out, size_t size)
    {
        if (m_compression == kNone) {
            if (m_packed.size() - m_in < size)
                Fail("Truncated PSP data");
            std::memcpy(out, m_packed.data() + m_in, size);
            m_in += size;
        } else if (m_compression == kRle) {
            // A count above 128 repeats the next byte count - 128 times; otherwise count bytes
            // follow. A packet may reach past the piece: what is left of it waits.
            size_t o = 0;
            while (o < size) {
                if (m_runLeft == 0 && m_copyLeft == 0) {
                    if (m_in >= m_packed.size())
                        Fail("Truncated PSP data");
                    const uint8_t count = m_packed[m_in++];
                    if (count > 128) {
                        if (m_in >= m_packed.size())
                            Fail("Truncated PSP data");
                        m_runLeft = count - 128u;
                        m_runValue = m_packed[m_in++];
                    } else {
                        if (m_packed.size() - m_in < count)
                            Fail("Truncated PSP data");
                        m_copyLeft = count;
                    }
                    continue;
                }
                if (m_runLeft) {
                    const size_t k = std::min(m_runLeft, size - o);
                    std::memset(out + o, m_runValue, k);
                    o += k, m_runLeft -= k;
                } else {
                    const size_t k = std::min(m_copyLeft, size - o);
                    std::memcpy(out + o, m_packed.data() + m_in, k);
                    o += k, m_in += k, m_copyLeft -= k;
                }
            }
        } else {
            m_z.next_out = out;
            m_z.avail_out = static_cast<uInt>(size);
            const int result = inflate(&m_z, Z_SYNC_FLUSH);
            if (m_z.avail_out != 0)
                Fail(result == Z_BUF_ERROR || result == Z_OK || result == Z_STREAM_END ? "Truncated PSP data"
                                                                                        : "Invalid PSP data (LZ77)");
        }
    }

    uint16_t m_compression;
    std::span<const uint8_t> m_packed;
    size_t m_in = 0;    // packed bytes used
    size_t m_left;      // bytes still to produce
    std::vector<uint8_t> m_buffer;
    size_t m_at = 0, m_have = 0;
    size_t m_runLeft = 0, m_copyLeft = 0;
    uint8_t m_runValue = 0;
    z_stream m_z{};
    bool m_zlib = false;
};

// One channel of a layer: its bytes and its own row length: the channels of a layer may be
// padded differently, so none may be read with another's stride.
struct Channel {
    std::unique_ptr<ChannelStream> stream;
    size_t stride = 0;

    bool Empty() const { return !stream; }
};

struct Layer {
    int64_t left = 0, top = 0, width = 0, height = 0;
    int opacity = 255;
    bool visible = true;
    bool raster = true;
    int indexBits = 8;  // the picture's depth when the layer was read
    Channel red, green, blue, index, mask;
};

// The channel's rows: 8 bits a sample (or the picture's depth for palette indices),
// padded to four bytes when the channel's size says so. The padded rows count against the
// picture size limit as pixels do: a layer one pixel wide would otherwise expand four
// bytes for each.
size_t ChannelStride(int64_t width, int bits, uint32_t size, int64_t height)
{
    const size_t plain = static_cast<size_t>((width * bits + 7) / 8);
    const size_t padded = (plain + 3) / 4 * 4;
    size_t stride = 0;
    if (size == padded * static_cast<size_t>(height))
        stride = padded;
    else if (size == plain * static_cast<size_t>(height))
        stride = plain;
    else
        Fail("Invalid PSP channel size");
    CheckPictureSize("PSP", static_cast<int64_t>(stride), height);
    return stride;
}

Layer ReadLayer(Context& c, const Block& block)
{
    ByteReader& in = c.in;
    Layer layer;
    int64_t saved[4];
    int64_t rect[4];
    size_t end = ChunkEnd(c, block.end);
    if (c.version < 4) {
        in.Skip(256);  // name
    } else {
        in.Skip(in.U16LE());
    }
    const uint8_t type = in.U8();
    for (int64_t& v : rect)
        v = in.S32LE();
    for (int64_t& v : saved)
        v = in.S32LE();
    layer.opacity = in.U8();
    in.Skip(1);  // blend mode
    layer.visible = in.U8() & 1;
    if (c.version < 4) {
        // Protection, link group, mask rectangles and flags, blend range count, the source and
        // destination blend ranges.
        in.Skip(1 + 1 + 16 + 16 + 3 + 2 + 40);
    }
    EndChunk(c, end);
    layer.raster = type <= 2;
    layer.left = rect[0] + saved[0];
    layer.top = rect[1] + saved[1];
    layer.width = saved[2] - saved[0];
    layer.height = saved[3] - saved[1];

    end = ChunkEnd(c, block.end);
    in.Skip(2);  // bitmap count
    const uint16_t channels = in.U16LE();
    EndChunk(c, end);
    if (layer.width <= 0 || layer.height <= 0)
        return layer;  // an empty layer: nothing saved
    CheckPictureSize("PSP", layer.width, layer.height);

    for (uint16_t i = 0; i < channels && in.Position() < block.end;) {
        const Block sub = ReadBlockHeader(c, block.end);
        if (sub.id != kChannelBlock) {
            in.Seek(sub.end);
            continue;
        }
        ++i;
        const size_t chunkEnd = ChunkEnd(c, sub.end);
        const uint32_t packedSize = in.U32LE();
        const uint32_t size = in.U32LE();
        const uint16_t bitmapType = in.U16LE();
        const uint16_t channelType = in.U16LE();
        EndChunk(c, chunkEnd);
        const bool indexChannel = bitmapType == kImageBitmap && channelType == kComposite;
        if (bitmapType != kImageBitmap && bitmapType != kTransparencyMask) {
            in.Seek(sub.end);
            continue;
        }
        // Palette indices are as wide as the picture's depth, at most 8 bits.
        if (indexChannel && c.depth > 8)
            Fail("Invalid PSP data (a palette channel in a 24-bit picture)");
        const int bits = indexChannel ? c.depth : 8;
        Channel channel;
        channel.stride = ChannelStride(layer.width, bits, size, layer.height);
        // The packed bytes are the block's own, whatever the chunk claims.
        const std::span<const uint8_t> packed = in.Bytes(std::min<size_t>(packedSize, sub.end - std::min(sub.end, in.Position())));
        channel.stream = std::make_unique<ChannelStream>(c.compression, packed, size);
        if (indexChannel)
            layer.indexBits = c.depth;
        (bitmapType == kTransparencyMask ? layer.mask
         : indexChannel                  ? layer.index
         : channelType == kRed           ? layer.red
         : channelType == kGreen         ? layer.green
                                         : layer.blue) = std::move(channel);
        in.Seek(sub.end);
    }
    return layer;
}

// Draws the layer over the picture so far ("over", with straight alpha). The picture's own
// size bounds the drawing: a later attributes block may claim another canvas size. The
// channels are expanded as the rows are drawn, a piece of a row at a time, and no further
// than the canvas's last row.
void Compose(const Context& c, Layer& layer, Picture& p)
{
    const bool colour = !layer.red.Empty() && !layer.green.Empty() && !layer.blue.Empty();
    if (!layer.visible || !layer.raster || (!colour && layer.index.Empty()))
        return;
    const int64_t width = p.Width(), height = p.Height();
    const int bits = colour ? 8 : layer.indexBits;
    const bool masked = !layer.mask.Empty();
    Channel* const samples[3] = {&layer.blue, &layer.green, &layer.red};
    const int64_t rows = std::min(layer.height, height - layer.top);
    constexpr int64_t kPiece = ChannelStream::kPiece;  // pixels, a multiple of 8
    for (int64_t ly = 0; ly < rows; ++ly) {
        const int64_t y = layer.top + ly;
        uint8_t* out = y >= 0 ? p.Pixels.Row(static_cast<int32_t>(y)) : nullptr;
        uint8_t* cover = y >= 0 ? p.Alpha.data() + y * width : nullptr;
        for (int64_t x0 = 0; x0 < layer.width; x0 += kPiece) {
            const size_t n = static_cast<size_t>(std::min(kPiece, layer.width - x0));
            const uint8_t* bgr[3] = {};
            const uint8_t* indices = nullptr;
            if (colour) {
                for (int k = 0; k < 3; ++k)
                    bgr[k] = samples[k]->stream->Take(n);
            } else {
                indices = layer.index.stream->Take((n * static_cast<size_t>(bits) + 7) / 8);
            }
            const uint8_t* mask = masked ? layer.mask.stream->Take(n) : nullptr;
            if (!out)
                continue;
            for (size_t i = 0; i < n; ++i) {
                const int64_t x = layer.left + x0 + static_cast<int64_t>(i);
                if (x < 0 || x >= width)
                    continue;
                uint8_t pixel[3];
                if (colour) {
                    pixel[0] = bgr[0][i], pixel[1] = bgr[1][i], pixel[2] = bgr[2][i];
                } else {
                    const size_t bit = i * static_cast<size_t>(bits);
                    const int index = (indices[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                    std::memcpy(pixel, c.palette[static_cast<size_t>(index)].data(), 3);
                }
                int a = layer.opacity;
                if (mask)
                    a = a * mask[i] / 255;
                const int below = cover[x];
                const int result = a + below * (255 - a) / 255;
                if (result == 0)
                    continue;
                for (int k = 0; k < 3; ++k)
                    out[3 * x + k] =
                        static_cast<uint8_t>((pixel[k] * a + out[3 * x + k] * below * (255 - a) / 255) / result);
                cover[x] = static_cast<uint8_t>(result);
            }
        }
        // The row's padding, each channel its own.
        const size_t plain = static_cast<size_t>(layer.width);
        if (colour) {
            for (Channel* channel : samples)
                channel->stream->Skip(channel->stride - plain);
        } else {
            layer.index.stream->Skip(layer.index.stride - static_cast<size_t>((layer.width * bits + 7) / 8));
        }
        if (masked)
            layer.mask.stream->Skip(layer.mask.stride - plain);
    }
}

}  // namespace

bool SniffPsp(std::span<const uint8_t> data)
{
    return data.size() >= 36 && std::memcmp(data.data(), kSignature, kSignatureLength) == 0;
}

Picture DecodePsp(const DecodeSource& source)
{
    ByteReader in(source.data, "PSP");
    if (std::memcmp(in.Bytes(32).data(), kSignature, kSignatureLength) != 0)
        Fail("Invalid PSP signature");
    Context c{in, in.U16LE()};
    in.Skip(2);  // minor version
    if (c.version < 3)
        Fail("Unsupported PSP version " + std::to_string(c.version));

    Picture p;
    bool anyLayer = false;
    while (!in.AtEnd()) {
        const Block block = ReadBlockHeader(c, in.Size());
        if (block.id == kImageBlock) {
            ReadAttributes(c, block);
        } else if (block.id == kColourBlock) {
            ReadPalette(c, block);
        } else if (block.id == kLayerBankBlock) {
            if (!c.haveAttributes)
                Fail("Invalid PSP data (layers before the image attributes)");
            while (in.Position() < block.end) {
                const Block sub = ReadBlockHeader(c, block.end);
                if (sub.id == kLayerBlock) {
                    Layer layer = ReadLayer(c, sub);
                    // The canvas starts transparent, made once a layer has been read.
                    if (!anyLayer) {
                        p = NewPicture("PSP", c.width, c.height, true);
                        std::fill(p.Alpha.begin(), p.Alpha.end(), 0);
                        anyLayer = true;
                    }
                    Compose(c, layer, p);
                }
                in.Seek(sub.end);
            }
        }
        in.Seek(block.end);
    }
    if (!anyLayer)
        Fail(c.haveAttributes ? "Truncated PSP data (no layer)" : "Truncated PSP data");
    if (std::all_of(p.Alpha.begin(), p.Alpha.end(), [](uint8_t a) { return a == 255; }))
        p.Alpha.clear();
    return p;
}

}  // namespace imaging
