// Paint Shop Pro pictures (.psp): a signature, then blocks ("~BK\0", an id, a length).
// The picture is the composition of its raster layers, bottom first, each through its
// opacity and transparency mask (every blend mode is drawn as normal). Channels are
// uncompressed, run-length or LZ77 (zlib) compressed.
//
// Version 3 files (Paint Shop Pro 5) give block headers an extra length and their chunks
// fixed layouts; later versions start every chunk with its own length, which lets us skip
// fields added after the ones we read.
#include <algorithm>
#include <array>
#include <cstring>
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
// where the chunk ends, or 0 for version 3.
size_t ChunkEnd(Context& c)
{
    if (c.version < 4)
        return 0;
    const size_t start = c.in.Position();
    const uint32_t length = c.in.U32LE();
    if (length < 4)
        Fail("Invalid PSP chunk");
    return start + length;
}

void EndChunk(Context& c, size_t end)
{
    if (end)
        c.in.Seek(end);
}

void ReadAttributes(Context& c)
{
    ByteReader& in = c.in;
    const size_t end = ChunkEnd(c);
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
    c.haveAttributes = true;
}

void ReadPalette(Context& c)
{
    const size_t end = ChunkEnd(c);
    const uint32_t entries = c.in.U32LE();
    EndChunk(c, end);
    for (uint32_t i = 0; i < entries; ++i) {
        std::span<const uint8_t> e = c.in.Bytes(4);  // blue, green, red, unused
        if (i < 256)
            c.palette[i] = {e[0], e[1], e[2]};
    }
}

std::vector<uint8_t> Expand(Context& c, std::span<const uint8_t> packed, size_t size)
{
    // The most a byte can stand for: 127 in a run of 2 bytes, about 1032 in a deflate stream.
    const size_t ratio = c.compression == kNone ? 1 : c.compression == kRle ? 63 : 1032;
    if (packed.size() < size / ratio)
        c.in.Truncated();
    std::vector<uint8_t> out(size);
    if (c.compression == kNone) {
        if (packed.size() < size)
            c.in.Truncated();
        std::copy_n(packed.begin(), size, out.begin());
    } else if (c.compression == kRle) {
        // A count above 128 repeats the next byte count - 128 times; otherwise count bytes follow.
        size_t i = 0, o = 0;
        while (o < size) {
            if (i >= packed.size())
                c.in.Truncated();
            const uint8_t count = packed[i++];
            if (count > 128) {
                if (i >= packed.size())
                    c.in.Truncated();
                const size_t n = std::min<size_t>(count - 128, size - o);
                std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(o), n, packed[i++]);
                o += n;
            } else {
                if (packed.size() - i < count)
                    c.in.Truncated();
                const size_t n = std::min<size_t>(count, size - o);
                std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(i), n,
                            out.begin() + static_cast<std::ptrdiff_t>(o));
                i += count;
                o += n;
            }
        }
    } else {
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            Fail("Invalid PSP data (zlib)");
        z.next_in = const_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(size);
        const int result = inflate(&z, Z_FINISH);
        const size_t produced = size - z.avail_out;
        inflateEnd(&z);
        if (produced < size)
            Fail(result == Z_BUF_ERROR || result == Z_OK ? "Truncated PSP data" : "Invalid PSP data (LZ77)");
    }
    return out;
}

// One channel's samples and its own row length: the channels of a layer may be padded
// differently, so none may be read with another's stride.
struct Plane {
    std::vector<uint8_t> data;
    size_t stride = 0;

    bool Empty() const { return data.empty(); }
    const uint8_t* Row(int64_t y) const { return data.data() + static_cast<size_t>(y) * stride; }
};

struct Layer {
    int64_t left = 0, top = 0, width = 0, height = 0;
    int opacity = 255;
    bool visible = true;
    bool raster = true;
    int indexBits = 8;  // the picture's depth when the layer was read
    Plane red, green, blue, index, mask;
};

// The channel's rows: 8 bits a sample (or the picture's depth for palette indices),
// padded to four bytes when the channel's size says so.
size_t ChannelStride(int64_t width, int bits, uint32_t size, int64_t height)
{
    const size_t plain = static_cast<size_t>((width * bits + 7) / 8);
    const size_t padded = (plain + 3) / 4 * 4;
    if (size == padded * static_cast<size_t>(height))
        return padded;
    if (size == plain * static_cast<size_t>(height))
        return plain;
    Fail("Invalid PSP channel size");
}

Layer ReadLayer(Context& c, const Block& block)
{
    ByteReader& in = c.in;
    Layer layer;
    int64_t saved[4];
    int64_t rect[4];
    size_t end = ChunkEnd(c);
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

    end = ChunkEnd(c);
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
        const size_t chunkEnd = ChunkEnd(c);
        const uint32_t packedSize = in.U32LE();
        const uint32_t size = in.U32LE();
        const uint16_t bitmapType = in.U16LE();
        const uint16_t channelType = in.U16LE();
        EndChunk(c, chunkEnd);
        const bool indexChannel = bitmapType == kImageBitmap && channelType == kComposite;
        const int bits = indexChannel ? c.depth : 8;
        if (bitmapType != kImageBitmap && bitmapType != kTransparencyMask) {
            in.Seek(sub.end);
            continue;
        }
        Plane plane;
        plane.stride = ChannelStride(layer.width, bits, size, layer.height);
        plane.data = Expand(c, in.Bytes(std::min<size_t>(packedSize, sub.end - in.Position())), size);
        if (indexChannel)
            layer.indexBits = c.depth;
        (bitmapType == kTransparencyMask ? layer.mask
         : indexChannel                  ? layer.index
         : channelType == kRed           ? layer.red
         : channelType == kGreen         ? layer.green
                                         : layer.blue) = std::move(plane);
        in.Seek(sub.end);
    }
    return layer;
}

// Draws the layer over the picture so far ("over", with straight alpha). The picture's own
// size bounds the drawing: a later attributes block may claim another canvas size.
void Compose(const Context& c, const Layer& layer, Picture& p)
{
    const bool colour = !layer.red.Empty() && !layer.green.Empty() && !layer.blue.Empty();
    if (!layer.visible || !layer.raster || (!colour && layer.index.Empty()))
        return;
    const int64_t width = p.Width(), height = p.Height();
    const int bits = layer.indexBits;
    for (int64_t ly = 0; ly < layer.height; ++ly) {
        const int64_t y = layer.top + ly;
        if (y < 0 || y >= height)
            continue;
        uint8_t* out = p.Pixels.Row(static_cast<int32_t>(y));
        uint8_t* cover = p.Alpha.data() + y * width;
        for (int64_t lx = 0; lx < layer.width; ++lx) {
            const int64_t x = layer.left + lx;
            if (x < 0 || x >= width)
                continue;
            uint8_t bgr[3];
            if (colour) {
                bgr[0] = layer.blue.Row(ly)[lx], bgr[1] = layer.green.Row(ly)[lx], bgr[2] = layer.red.Row(ly)[lx];
            } else {
                const size_t bit = static_cast<size_t>(lx) * bits;
                const int index = (layer.index.Row(ly)[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                std::memcpy(bgr, c.palette[static_cast<size_t>(index)].data(), 3);
            }
            int a = layer.opacity;
            if (!layer.mask.Empty())
                a = a * layer.mask.Row(ly)[lx] / 255;
            const int below = cover[x];
            const int result = a + below * (255 - a) / 255;
            if (result == 0)
                continue;
            for (int k = 0; k < 3; ++k)
                out[3 * x + k] = static_cast<uint8_t>((bgr[k] * a + out[3 * x + k] * below * (255 - a) / 255) / result);
            cover[x] = static_cast<uint8_t>(result);
        }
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
            ReadAttributes(c);
        } else if (block.id == kColourBlock) {
            ReadPalette(c);
        } else if (block.id == kLayerBankBlock) {
            if (!c.haveAttributes)
                Fail("Invalid PSP data (layers before the image attributes)");
            while (in.Position() < block.end) {
                const Block sub = ReadBlockHeader(c, block.end);
                if (sub.id == kLayerBlock) {
                    const Layer layer = ReadLayer(c, sub);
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
