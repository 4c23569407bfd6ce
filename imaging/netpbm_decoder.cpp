// Netpbm (.pbm, .pgm, .ppm; PAM too): plain (text) and raw bitmaps, grey maps and pixel
// maps of any maximum value up to 65535, and PAM pictures with alpha. Any kind is read
// under any of the three extensions.
#include <cctype>
#include <string>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

namespace {

// Accepts only the six ASCII whitespace characters; the raw header's closing byte and the end of a
// PAM keyword are tested with this.
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Header and plain-format tokens: whitespace and # comments between them.
void SkipSpace(ByteReader& in)
{
    while (!in.AtEnd()) {
        const uint8_t c = in.Rest()[0];
        if (c == '#') {
            // Stops before the line end without taking it, and the next pass skips it as
            // whitespace, so a comment may stand anywhere a space may, even between plain samples.
            while (!in.AtEnd() && in.Rest()[0] != '\n' && in.Rest()[0] != '\r')
                in.Skip(1);
        } else if (IsSpace(c)) {
            in.Skip(1);
        } else {
            return;
        }
    }
}

int64_t Number(ByteReader& in)
{
    SkipSpace(in);
    // Ends a number only at a non-digit or at the end of data, so a header cut off between tokens
    // reports truncation rather than bad data.
    if (in.AtEnd())
        in.Truncated();
    if (!std::isdigit(in.Rest()[0]))
        Fail("Invalid Netpbm data");
    int64_t n = 0;
    while (!in.AtEnd() && std::isdigit(in.Rest()[0])) {
        n = n * 10 + (in.U8() - '0');
        // Checked after every digit, so n never exceeds (2^31 - 1) * 10 + 9 and cannot overflow
        // int64; 2147483648 fails on its last digit.
        if (n > 0x7FFFFFFF)
            Fail("Invalid Netpbm data (number too large)");
    }
    return n;
}

std::string Word(ByteReader& in)
{
    SkipSpace(in);
    std::string w;
    // Returns empty only when the data has ended, since SkipSpace leaves either the end or a
    // non-space byte; longer words are cut at 64 characters.
    while (!in.AtEnd() && !IsSpace(in.Rest()[0]) && w.size() < 64)
        w += static_cast<char>(in.U8());
    return w;
}

}  // namespace

bool SniffNetpbm(std::span<const uint8_t> data)
{
    return data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' && IsSpace(data[2]);
}

Picture DecodeNetpbm(const DecodeSource& source)
{
    ByteReader in(source.data, "Netpbm");
    if (in.U8() != 'P')
        Fail("Invalid Netpbm signature");
    const int kind = in.U8() - '0';
    if (kind < 1 || kind > 7)
        Fail("Invalid Netpbm signature");

    // PAM keywords may come in any order and a repeated one keeps its last value; a missing WIDTH
    // or HEIGHT leaves 0 for CheckPictureSize to refuse.
    int64_t width = 0, height = 0, maxval = 1, depth = 1;
    if (kind == 7) {
        for (;;) {
            const std::string key = Word(in);
            if (key == "ENDHDR")
                break;
            if (key.empty())
                in.Truncated();
            if (key == "WIDTH")
                width = Number(in);
            else if (key == "HEIGHT")
                height = Number(in);
            else if (key == "DEPTH")
                depth = Number(in);
            else if (key == "MAXVAL")
                maxval = Number(in);
            else  // TUPLTYPE and anything else: the rest of the line
                while (!in.AtEnd() && in.Rest()[0] != '\n')
                    in.Skip(1);
        }
        // Depth 1 is grey, 2 grey with alpha, 3 colour, 4 colour with alpha.
        if (depth < 1 || depth > 4)
            Fail("Unsupported PAM depth " + std::to_string(depth));
    } else {
        width = Number(in);
        height = Number(in);
        // Bitmaps carry no maximum value, so maxval stays 1 and a sample is 0 or 255.
        if (kind != 1 && kind != 4)
            maxval = Number(in);
        depth = kind == 3 || kind == 6 ? 3 : 1;
    }
    if (maxval < 1 || maxval > 65535)
        Fail("Invalid Netpbm maximum value " + std::to_string(maxval));
    CheckPictureSize("Netpbm", width, height);
    // One whitespace character ends the header of the raw formats.
    if (kind >= 4) {
        if (in.AtEnd())
            in.Truncated();
        if (!IsSpace(in.U8()))
            Fail("Invalid Netpbm header");
    }

    // Raw samples are all in the file (plain ones take at least two characters each).
    const size_t sampleBytes = kind == 4 ? 0 : kind <= 3 ? 2 : maxval > 255 ? 2 : 1;
    // CheckPictureSize has bounded width * height, so these products cannot overflow. A raw 10 x 3
    // bitmap needs (10 + 7) / 8 * 3 = 6 bytes; a plain bitmap needs one character a pixel, since
    // its digits need no separators.
    const size_t minimumBytes = kind == 4 ? static_cast<size_t>((width + 7) / 8 * height)
                                          : static_cast<size_t>(width * height * depth) * sampleBytes / (kind == 1 ? 2 : 1);
    if (in.Remaining() < minimumBytes)
        in.Truncated();
    const bool alpha = depth == 2 || depth == 4;
    Picture p = NewPicture("Netpbm", width, height, alpha);
    auto sample = [&]() -> uint8_t {
        int64_t v;
        if (kind == 1) {
            SkipSpace(in);
            const uint8_t c = in.U8();
            if (c != '0' && c != '1')
                Fail("Invalid Netpbm data");
            // Plain bitmap digits may run together, as only one character is taken after the
            // whitespace.
            v = c == '1' ? 0 : 1;  // 1 is black
        } else if (kind <= 3) {
            v = Number(in);
        } else {
            // Samples above 255 take two bytes, high byte first.
            v = maxval > 255 ? in.U16BE() : in.U8();
        }
        if (v > maxval)
            v = maxval;
        // Rounds to the nearest level: with maxval 1000, v = 500 gives (127500 + 500) / 1000 =
        // 128.
        return static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
    };

    for (int64_t y = 0; y < height; ++y) {
        uint8_t* out = p.Pixels.Row(static_cast<int32_t>(y));
        if (kind == 4) {
            std::span<const uint8_t> row = in.Bytes(static_cast<size_t>((width + 7) / 8));
            for (int64_t x = 0; x < width; ++x) {
                // Bits run from the high bit down and each row starts on a fresh byte, so padding
                // bits after the last pixel are ignored; a set bit is black.
                const bool black = row[static_cast<size_t>(x / 8)] >> (7 - x % 8) & 1;
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = black ? 0 : 255;
            }
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            uint8_t c[4] = {0, 0, 0, 255};
            for (int64_t s = 0; s < depth; ++s)
                c[s] = sample();
            // Grey samples fill all three channels; with depth 2 the second sample is the
            // coverage.
            if (depth <= 2) {
                c[3] = depth == 2 ? c[1] : 255;
                c[1] = c[2] = c[0];
            }
            // The bitmap holds B, G, R while c holds samples in file order R, G, B.
            out[3 * x] = c[2], out[3 * x + 1] = c[1], out[3 * x + 2] = c[0];
            if (alpha)
                p.Alpha[static_cast<size_t>(y * width + x)] = c[3];
        }
    }
    return p;
}

}  // namespace imaging
