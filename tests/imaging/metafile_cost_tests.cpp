// Metafiles whose few bytes ask for a great deal of work or memory: each is refused with a
// DecodeError when the picture's budget runs out, or plays at a cost that follows its bytes.
// Before these were mended, each of them took gigabytes or minutes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "imaging/format_registry.h"
#include "tests/imaging/metafile_checks.h"
#include "tests/imaging/metafile_writer.h"

using namespace imaging;
using namespace imaging_test;

namespace {

constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr int64_t kNullPen = 0x80000008;

// An RLE8 bitmap of width x height: its info header, a palette of red, green and blue, and
// the runs given (an end of bitmap appended).
Bytes Rle8Dib(int32_t width, int32_t height, const Bytes& runs)
{
    Bytes b;
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)})
        Put32(b, v);
    Put16(b, 1), Put16(b, 8);
    for (uint32_t v : {1u, uint32_t(runs.size() + 2), 0u, 0u, 3u, 0u})
        Put32(b, v);
    for (TColor c : {kRed, kGreen, kBlue})
        Put32(b, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    Append(b, runs);
    b.push_back(0), b.push_back(1);
    return b;
}

// Runs that paint every pixel of a width x height bitmap with palette entry 1, as a writer
// encodes it: 255 pixels a run, an end of line after each row.
Bytes FullRuns(int32_t width, int32_t height)
{
    Bytes runs;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; x += 255)
            runs.push_back(uint8_t(std::min(255, width - x))), runs.push_back(1);
        runs.push_back(0), runs.push_back(0);
    }
    return runs;
}

// The size of the 0xDDCCBBAA placeable WMF is in the tests' writer; EMF records here.
// StretchDIBits (81) of dib onto (x, y, w, h) from its whole width x height.
void StretchDibits(EmfWriter& w, const Bytes& dib, int32_t width, int32_t height, TRect dest)
{
    const uint32_t cbBmi = 40 + 12, offBmi = EmfWriter::After(18);
    w.Record(81, {0, 0, 0, 0, dest.Left, dest.Top, 0, 0, width, height, offBmi, cbBmi, offBmi + cbBmi,
                  int64_t(dib.size() - cbBmi), 0, 0x00CC0020, RectWidth(dest), RectHeight(dest)},
             dib);
}

// AlphaBlend (114) of dib, at full constant alpha.
void AlphaBlend(EmfWriter& w, const Bytes& dib, int32_t width, int32_t height, TRect dest)
{
    const uint32_t cbBmi = 40 + 12, offBmi = EmfWriter::After(25);
    w.Record(114, {0, 0, 0, 0, dest.Left, dest.Top, RectWidth(dest), RectHeight(dest), 0x00FF0000, 0, 0,
                   0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, offBmi, cbBmi, offBmi + cbBmi,
                   int64_t(dib.size() - cbBmi), width, height},
             dib);
}

// CreateDIBPatternBrushPt (94) into slot.
void PatternBrush(EmfWriter& w, uint32_t slot, const Bytes& dib, uint32_t cbBmi)
{
    const uint32_t offBmi = EmfWriter::After(6);
    w.Record(94, {slot, 0, offBmi, cbBmi, offBmi + cbBmi, int64_t(dib.size() - cbBmi)}, dib);
}

// EXTSELECTCLIPRGN (75) of these rectangles in mode (1 and, 2 or, 3 xor, 4 diff, 5 copy).
void SelectClip(EmfWriter& w, const std::vector<TRect>& rects, int mode)
{
    Bytes data;
    for (uint32_t v : {32u, 1u, uint32_t(rects.size()), uint32_t(16 * rects.size()), 0u, 0u, 0u, 0u})
        Put32(data, v);
    for (const TRect& r : rects)
        for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom})
            Put32(data, uint32_t(v));
    w.Record(75, {int64_t(data.size()), mode}, data);
}

// A side x side picture (one device unit a pixel) clipped to a checkerboard of single
// pixels: side * side / 2 boxes, from two records of side / 2 rectangles each.
EmfWriter Checkerboard(int32_t side)
{
    const int32_t hundredths = side * 2540 / 96;
    EmfWriter w(0, 0, hundredths, hundredths);
    std::vector<TRect> columns, rows;
    for (int32_t k = 0; k < side; k += 2) {
        columns.push_back(TRect{k, 0, k + 1, side});
        rows.push_back(TRect{0, k, side, k + 1});
    }
    SelectClip(w, columns, 5);
    SelectClip(w, rows, 3);
    return w;
}

void ExpectRefused(const Bytes& file, const char* extension, const std::string& what, const char* message)
{
    try {
        DecodePicture(file, extension);
        ADD_FAILURE() << what << ": played to its end";
    } catch (const DecodeError& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << what << ": " << e.what();
    }
}

// A bitmap of W x H needs the bytes to fill it: run-length data covers at most 255 pixels
// with two bytes, so a stream that leaves a large picture to its end-of-bitmap code is
// refused before the picture is allocated, in a file of its own as inside a metafile.
TEST(MetafileCost, RunLengthBitmapsMustHoldTheirPixels)
{
    const Bytes skipped = Rle8Dib(10000, 10000, {});
    Bytes bmp{'B', 'M'};
    Put32(bmp, uint32_t(14 + skipped.size())), Put32(bmp, 0), Put32(bmp, 14 + 52);
    Append(bmp, skipped);
    ExpectRefused(bmp, "rle", "a 10000 x 10000 RLE8 file of 68 bytes", "Truncated BMP");

    // A small picture may still be left to its end code, and a full one plays.
    const Bytes small = Rle8Dib(200, 200, {});
    Bytes smallBmp{'B', 'M'};
    Put32(smallBmp, uint32_t(14 + small.size())), Put32(smallBmp, 0), Put32(smallBmp, 14 + 52);
    Append(smallBmp, small);
    EXPECT_EQ(DecodePicture(smallBmp, "rle").Width(), 200);

    // In a metafile, record after record: refused at the first, not 150 times 300 MB.
    EmfWriter stretched(0, 0, 2540, 1905), blended(0, 0, 2540, 1905);
    for (int k = 0; k < 150; ++k) {
        StretchDibits(stretched, skipped, 10000, 10000, TRect{0, 0, 50, 50});
        AlphaBlend(blended, skipped, 10000, 10000, TRect{0, 0, 50, 50});
    }
    ExpectRefused(stretched.File(), "emf", "StretchDIBits of a skipped 10000 x 10000 bitmap", "too complex");
    ExpectRefused(blended.File(), "emf", "AlphaBlend of a skipped 10000 x 10000 bitmap", "too complex");
}

// Every bitmap a record decodes, and every pattern a brush keeps, is charged to the
// picture's one budget: 2000 x 2000 pixels of well-formed runs (36 KB) cost an eighth of it
// (an AlphaBlend a quarter, for its coverage), so nine such records are more than a picture
// may decode, and with any one of them uncharged the picture would play.
TEST(MetafileCost, EmbeddedBitmapsAreChargedToThePicture)
{
    const Bytes dib = Rle8Dib(2000, 2000, FullRuns(2000, 2000));
    EmfWriter emf(0, 0, 2540, 1905, 960, 254, 16);
    AlphaBlend(emf, dib, 2000, 2000, TRect{0, 0, 50, 50});
    for (uint32_t k = 0; k < 4; ++k)
        StretchDibits(emf, dib, 2000, 2000, TRect{0, 0, 50, 50});
    for (uint32_t k = 0; k < 3; ++k)
        PatternBrush(emf, 1 + k, dib, 52);
    ExpectRefused(emf.File(), "emf", "an AlphaBlend, four StretchDIBits and three pattern brushes", "too complex");

    WmfWriter wmf(0, 0, 96, 72, 96, 16);
    Bytes stretch, brush;
    Put16(brush, 5), Put16(brush, 0);
    Append(brush, dib);
    Put32(stretch, 0x00CC0020);
    for (int v : {0, 2000, 2000, 0, 0, 50, 50, 0, 0})
        Put16(stretch, uint16_t(v));
    Append(stretch, dib);
    for (int k = 0; k < 5; ++k)
        wmf.Record(0x0F43, {}, stretch);
    for (int k = 0; k < 4; ++k)
        wmf.Record(0x0142, {}, brush);
    ExpectRefused(wmf.File(), "wmf", "five StretchDIBs and four pattern brushes", "too complex");

    // One of them draws: its 2000 x 2000 green shrunk onto 50 x 50 pixels.
    EmfWriter one(0, 0, 2540, 1905);
    StretchDibits(one, dib, 2000, 2000, TRect{0, 0, 50, 50});
    ExpectPainted(DecodePicture(one.File(), "emf"), {{TRect{0, 0, 50, 50}, kGreen}}, "one StretchDIBits");
}

// A pattern larger than the picture keeps only the part the picture shows, and fills as
// the whole pattern would.
TEST(MetafileCost, PatternsLargerThanThePictureFillAsBefore)
{
    std::vector<std::vector<TColor>> pixels(300, std::vector<TColor>(400, kBlue));
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x)
            if ((x / 7 + y / 5) % 2)
                pixels[size_t(y)][size_t(x)] = kRed;
    const Bytes dib = MakeDib(pixels);
    EmfWriter w(0, 0, 2540, 1905);
    w.Record(37, {kNullPen});
    PatternBrush(w, 1, dib, 40);
    w.Record(37, {1}).Record(43, {0, 0, 97, 73});
    const Picture p = DecodePicture(w.File(), "emf");
    ASSERT_EQ(p.Width(), 96);
    int wrong = 0;
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            wrong += p.Pixels.Pixel(x, y) != pixels[size_t(y)][size_t(x)];
    EXPECT_EQ(wrong, 0);
}

// Copies that combine with the picture (a raster operation, AlphaBlend) stretch the bitmap
// a strip of rows at a time onto a picture of more than a million pixels, and come out as
// one stretch would: four bands of colour, each a quarter of the height.
TEST(MetafileCost, CopiesOverLargePicturesComeOutWhole)
{
    const TColor grey = RGB(50, 100, 150);
    const Bytes dib = MakeDib({{kRed}, {kGreen}, {kBlue}, {grey}});
    auto invert = [](TColor c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); };
    const TRect whole{0, 0, 1100, 1000};
    const std::vector<TColor> bands{kRed, kGreen, kBlue, grey};
    std::vector<Paint> inverted, blended;
    for (int32_t k = 0; k < 4; ++k) {
        inverted.push_back({TRect{0, 250 * k, 1100, 250 * k + 250}, invert(bands[size_t(k)])});
        blended.push_back({TRect{0, 250 * k, 1100, 250 * k + 250}, bands[size_t(k)]});
    }
    EmfWriter xored(0, 0, 29104, 26458), alpha(0, 0, 29104, 26458);
    const uint32_t offBmi = EmfWriter::After(18);
    xored.Record(81, {0, 0, 0, 0, 0, 0, 0, 0, 1, 4, offBmi, 40, offBmi + 40, int64_t(dib.size() - 40), 0, 0x00660046,
                      RectWidth(whole), RectHeight(whole)},
                 dib);
    const uint32_t offAlphaBmi = EmfWriter::After(25);
    alpha.Record(114, {0, 0, 0, 0, 0, 0, RectWidth(whole), RectHeight(whole), 0x00FF0000, 0, 0, 0x3F800000, 0, 0,
                       0x3F800000, 0, 0, 0, 0, offAlphaBmi, 40, offAlphaBmi + 40, int64_t(dib.size() - 40), 1, 4},
                 dib);
    ExpectPainted(DecodePicture(xored.File(), "emf"), inverted, "SRCINVERT over white");
    ExpectPainted(DecodePicture(alpha.File(), "emf"), blended, "AlphaBlend at full alpha");
}

// A drawing larger than an 8K screen is drawn at the largest size within one, sides in
// proportion, and tells its full size (a 108-byte file took 300 MB for a white picture of
// 10000 x 10000): the same shapes at the same places, scaled.
TEST(MetafileCost, DrawingsLargerThanAScreenAreDrawnWithinOne)
{
    EmfWriter emf(0, 0, 264583, 211667);  // 10000 x 8000 pixels
    emf.Record(37, {kNullPen}).Record(39, {1, 0, kRed, 0}).Record(37, {1}).Record(43, {0, 0, 5000, 4000});
    WmfWriter wmf(0, 0, 10000, 8000, 96);
    wmf.Pen(5, 0, 0).Brush(0, kRed).Select(0).Select(1).Record(0x041B, {4000, 5000, 0, 0});
    for (const auto& [file, extension] : {std::pair{emf.File(), "emf"}, std::pair{wmf.File(), "wmf"}}) {
        const Picture p = DecodePicture(file, extension);
        EXPECT_EQ(p.FullWidth, 10000) << extension;
        EXPECT_EQ(p.FullHeight, 8000) << extension;
        EXPECT_LE(int64_t{p.Width()} * p.Height(), int64_t{1} << 25) << extension;
        EXPECT_NEAR(double(p.Width()) / p.Height(), 1.25, 0.001) << extension;
        EXPECT_EQ(p.Pixels.Pixel(p.Width() / 2 - 2, p.Height() / 2 - 2), kRed) << extension;
        EXPECT_EQ(p.Pixels.Pixel(p.Width() / 2 + 2, p.Height() / 2 - 2), clWhite) << extension;
        EXPECT_EQ(p.Pixels.Pixel(p.Width() / 2 - 2, p.Height() / 2 + 2), clWhite) << extension;
    }
    // At the limit it is drawn at its own size.
    EmfWriter limit(0, 0, 169333, 132292);  // 6400 x 5000 pixels, under 2^25
    const Picture p = DecodePicture(limit.File(), "emf");
    EXPECT_EQ(p.Width(), 6400);
    EXPECT_EQ(p.FullWidth, 0);
}

// A clip of half a million boxes made by two records: every saved state shares it rather
// than copying it (4096 copies were 32 GB), drawing looks pixels up in it rather than
// copying or walking it (a thousand lines and ten thousand pixels walked 10^10 boxes), and
// what is drawn keeps to it.
TEST(MetafileCost, LargeClipsAreSharedAndLookedUp)
{
    constexpr int32_t kSide = 1000;
    EmfWriter w = Checkerboard(kSide);
    for (int k = 0; k < 4096; ++k)
        w.Record(33, {});
    w.Record(34, {1});
    // A red pen for lines and pixels: each line from the top-left corner to a point of the
    // bottom row, and pixels along the bottom row.
    w.Record(38, {1, 0, 0, 0, kRed}).Record(37, {1});
    for (int32_t k = 0; k < 1000; ++k)
        w.Record(27, {0, 0}).Record(54, {k, kSide - 1});
    for (int32_t k = 0; k < 10000; ++k)
        w.Record(15, {k % kSide, kSide - 1, kRed});
    const Picture p = DecodePicture(w.File(), "emf");
    ASSERT_EQ(p.Width(), kSide);
    int outside = 0, bottom = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            if (p.Pixels.Pixel(x, y) == kRed) {
                outside += (x + y) % 2 == 0;
                bottom += y == kSide - 1;
            }
    EXPECT_EQ(outside, 0) << "red pixels outside the checkerboard clip";
    EXPECT_EQ(bottom, kSide / 2) << "the bottom row's pixels inside the clip";
}

// Objects take the lowest free slot, as stored files number them, and a full table takes
// no more: found without looking through the table each time (65535 slots and 40,000
// creations in a full table were 4 * 10^9 looks).
TEST(MetafileCost, ObjectSlotsAreFoundWithoutAScan)
{
    // Four slots: pens 0 and 1 (a null pen, a blue one), then brushes; deleting slot 1
    // and creating two brushes puts the first in 1 and the second, the table full, nowhere.
    WmfWriter order(0, 0, 40, 30, 96, 4);
    order.Pen(5, 0, 0).Pen(0, 1, kBlue).Brush(0, kRed).Brush(0, kGreen);
    order.Record(0x01F0, {1}).Brush(0, kBlue).Brush(0, kRed);
    order.Select(0).Select(1).Record(0x041B, {10, 10, 0, 0});
    order.Select(2).Record(0x041B, {20, 20, 10, 10});
    order.Select(3).Record(0x041B, {30, 30, 20, 20});
    ExpectPainted(DecodePicture(order.File(), "wmf"),
                  {{TRect{0, 0, 9, 9}, kBlue}, {TRect{10, 10, 19, 19}, kRed}, {TRect{20, 20, 29, 29}, kGreen}},
                  "slots reused lowest first");

    WmfWriter full(0, 0, 40, 30, 96, 65535);
    for (int k = 0; k < 65534; ++k)
        full.Pen(0, 1, kBlue);
    full.Brush(0, kGreen);
    for (int k = 0; k < 40000; ++k)
        full.Record(0x01F0, {65534}).Brush(0, k % 2 ? kGreen : kRed);
    full.Record(0x01F0, {0}).Brush(0, kRed).Pen(5, 0, 0);  // slot 0 is the red brush; the pen finds no slot
    full.Select(0).Select(1).Record(0x041B, {10, 10, 0, 0});
    ExpectPainted(DecodePicture(full.File(), "wmf"), {{TRect{0, 0, 10, 10}, kBlue}, {TRect{1, 1, 9, 9}, kRed}},
                  "a full table");
}

}  // namespace
