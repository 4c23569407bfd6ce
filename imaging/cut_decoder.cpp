// Dr. Halo pictures (.cut): a 6-byte header (width, height, reserved) and per row a byte
// count followed by run-length packets, ended by a zero. The colours live apart, in a
// Dr. Halo palette file of the same name with the extension .pal; without it the
// indices are shown as grey levels.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

using Palette = std::array<std::array<uint8_t, 3>, 256>;  // r, g, b

std::vector<uint8_t> ReadSmallFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > 64 * 1024)
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The palette file: "AH", version, size, file type, subtype, board, graphics mode, the
// largest index and the largest red, green and blue values, "Dr. Halo" in a 20-byte field;
// then one red, green, blue word triple per colour, in 512-byte blocks that no triple
// straddles.
std::optional<Palette> ParsePalette(std::span<const uint8_t> data)
{
    try {
        ByteReader in(data, "Dr. Halo palette");
        if (in.U8() != 'A' || in.U8() != 'H')
            return std::nullopt;
        in.Seek(12);
        const int maxIndex = in.U16LE();
        const int maxValue[3] = {in.U16LE(), in.U16LE(), in.U16LE()};
        if (std::memcmp(in.Bytes(8).data(), "Dr. Halo", 8) != 0)
            return std::nullopt;
        in.Seek(40);
        Palette palette{};
        for (int i = 0; i <= std::min(maxIndex, 255); ++i) {
            if (in.Position() % 512 > 512 - 6)
                in.Seek((in.Position() / 512 + 1) * 512);
            for (int c = 0; c < 3; ++c) {
                const int v = in.U16LE();
                const int max = maxValue[c] ? maxValue[c] : 255;
                palette[i][c] = static_cast<uint8_t>(std::min(255, (v * 255 + max / 2) / max));
            }
        }
        return palette;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

std::optional<Palette> PaletteBeside(const std::filesystem::path& picture)
{
    if (picture.empty())
        return std::nullopt;
    for (const char* extension : {".pal", ".PAL", ".Pal"}) {
        std::filesystem::path candidate = picture;
        candidate.replace_extension(extension);
        const std::vector<uint8_t> bytes = ReadSmallFile(candidate);
        if (!bytes.empty())
            if (auto palette = ParsePalette(bytes))
                return palette;
    }
    return std::nullopt;
}

}  // namespace

bool SniffCut(std::span<const uint8_t>) { return false; }  // no signature to go by

Picture DecodeCut(const DecodeSource& source)
{
    ByteReader in(source.data, "CUT");
    const uint16_t width = in.U16LE();
    const uint16_t height = in.U16LE();
    in.Skip(2);
    CheckPictureSize("CUT", width, height);
    // Every row holds its byte count, packets of at most 127 pixels for 2 bytes, and an end.
    if (in.Remaining() / (3 + 2 * ((width + 126) / 127)) < height)
        in.Truncated();

    std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
    for (size_t y = 0; y < height; ++y) {
        in.Skip(2);  // the row's byte count
        uint8_t* row = indices.data() + y * width;
        size_t x = 0;
        for (;;) {
            const uint8_t packet = in.U8();
            const size_t count = packet & 0x7F;
            if (count == 0)
                break;
            if (packet & 0x80) {
                const uint8_t v = in.U8();
                for (size_t i = 0; i < count; ++i, ++x)
                    if (x < width)
                        row[x] = v;
            } else {
                std::span<const uint8_t> run = in.Bytes(count);
                for (size_t i = 0; i < count; ++i, ++x)
                    if (x < width)
                        row[x] = run[i];
            }
        }
    }

    Palette palette{};
    if (auto beside = PaletteBeside(source.path)) {
        palette = *beside;
    } else {
        // Grey levels spread over the indices the picture uses: a two-colour picture is black and white.
        const int used = std::max(1, static_cast<int>(*std::max_element(indices.begin(), indices.end())));
        for (int i = 0; i < 256; ++i) {
            const auto grey = static_cast<uint8_t>(std::min(255, i * 255 / used));
            palette[i] = {grey, grey, grey};
        }
    }
    Picture p = NewPicture("CUT", width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = p.Pixels.Row(y);
        for (size_t x = 0; x < width; ++x, out += 3) {
            const auto& c = palette[indices[static_cast<size_t>(y) * width + x]];
            out[0] = c[2], out[1] = c[1], out[2] = c[0];
        }
    }
    return p;
}

}  // namespace imaging
