// Windows metafiles written record by record, played, and checked against the pixels the
// records call for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/metafile_checks.h"
#include "tests/imaging/metafile_writer.h"

using namespace imaging;
using namespace imaging_test;

namespace {

// Pure colours, so each painted pixel can be checked by exact equality.
constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
// The pen style given first to Pen. The cases here also use 0 for solid, 1 for dashed and 6 for
// inside-frame.
constexpr int kNullPen = 5;

// Plays the metafile through the same entry point as the other formats.
Picture Play(const WmfWriter& w) { return DecodePicture(w.File(), "wmf"); }

// Rectangles are stored bottom, right, top, left.
void Rectangle(WmfWriter& w, int l, int t, int r, int b) { w.Record(0x041B, {b, r, t, l}); }

// A 40 x 30 picture, one logical unit a pixel, with a null pen in slot 0 and a red brush in
// slot 1 already selected (unless a case selects others).
WmfWriter Canvas(int16_t right = 40, int16_t bottom = 30, uint16_t inch = 96)
{
    // The default box of 40 x 30 units at 96 units an inch gives one unit per pixel.
    WmfWriter w(0, 0, right, bottom, inch);
    // The null pen goes in slot 0 and the red brush in slot 1. Objects the cases create take slot
    // 2 and onwards.
    w.Pen(kNullPen, 0, 0).Brush(0, kRed).Select(0).Select(1);
    return w;
}

// The pixel size is extent * 96 / units per inch, rounded.
TEST(Wmf, SizeComesFromTheBoundingBoxAtNinetySixPixelsPerInch)
{
    // A worked row: 1000 units at 576 an inch give 1000 * 96 / 576 = 166.67, so 167. The last row
    // gives 500 * 96 / 1000 = 48 and 38.4, so 38.
    struct Case {
        int16_t left, top, right, bottom;
        uint16_t inch;
        int32_t width, height;
    } const cases[] = {
        {0, 0, 1440, 720, 1440, 96, 48},
        {-100, 50, 860, 530, 96, 960, 480},
        {0, 0, 1000, 1000, 576, 167, 167},  // 166.67 rounds up
        {500, 400, 0, 0, 1000, 48, 38},     // a box given right to left is the same size
    };
    for (const Case& c : cases) {
        const Picture p = Play(WmfWriter(c.left, c.top, c.right, c.bottom, c.inch));
        EXPECT_EQ(p.Width(), c.width) << c.right;
        EXPECT_EQ(p.Height(), c.height) << c.right;
        // Nothing is drawn, so every pixel must be the white background.
        EXPECT_EQ(CountColor(p, clWhite), c.width * c.height) << "background";
    }
}

TEST(Wmf, RecordsPaintTheirPixels)
{
    // A 2 x 2 bitmap: red and green on top, blue and black below.
    const Bytes dib = MakeDib({{kRed, kGreen}, {kBlue, clBlack}});
    // Each Paint names a rectangle, right and bottom exclusive, and the colour every pixel in it
    // must have.
    struct Case {
        const char* what;
        std::function<void(WmfWriter&)> records;
        std::vector<Paint> expected;
    } const cases[] = {
        {"rectangle without pen: one pixel short on the right and bottom",
         [](WmfWriter& w) { Rectangle(w, 2, 3, 10, 8); }, {{{2, 3, 9, 7}, kRed}}},
        {"rectangle with a one-pixel pen: outline on the box's edge pixels",
         [](WmfWriter& w) { w.Pen(0, 1, clBlack).Select(2), Rectangle(w, 2, 3, 10, 8); },
         {{{2, 3, 10, 8}, clBlack}, {{3, 4, 9, 7}, kRed}}},
        {"rectangle with a three-pixel pen: the band is centred on the outline",
         [](WmfWriter& w) { w.Pen(0, 3, clBlack).Select(2), Rectangle(w, 2, 3, 12, 10); },
         {{{1, 2, 13, 11}, clBlack}, {{4, 5, 10, 8}, kRed}}},
        {"inside-frame pen stays within the box",
         [](WmfWriter& w) { w.Pen(6, 3, clBlack).Select(2), Rectangle(w, 2, 3, 12, 10); },
         {{{2, 3, 12, 10}, clBlack}, {{5, 6, 9, 7}, kRed}}},
        {"line leaves out its last pixel",
         [](WmfWriter& w) { w.Pen(0, 0, kBlue).Select(2).Record(0x0214, {5, 2}).Record(0x0213, {5, 12}); },
         {{{2, 5, 12, 6}, kBlue}}},
        {"polyline of two segments",
         [](WmfWriter& w) { w.Pen(0, 0, kBlue).Select(2).Record(0x0325, {3, 2, 2, 8, 2, 8, 9}); },
         {{{2, 2, 8, 3}, kBlue}, {{8, 2, 9, 9}, kBlue}}},
        {"set pixel", [](WmfWriter& w) { w.Record(0x041F, {int(kGreen & 0xFFFF), int(kGreen >> 16), 4, 3}); },
         {{{3, 4, 4, 5}, kGreen}}},
        {"pattern fill", [](WmfWriter& w) { w.Record(0x061D, {0x0021, 0x00F0, 3, 5, 2, 2}); }, {{{2, 2, 7, 5}, kRed}}},
        {"intersected clip", [](WmfWriter& w) { w.Record(0x0416, {15, 15, 5, 5}), Rectangle(w, 0, 0, 41, 31); },
         {{{5, 5, 15, 15}, kRed}}},
        {"excluded clip", [](WmfWriter& w) { w.Record(0x0415, {15, 15, 5, 5}), Rectangle(w, 0, 0, 41, 31); },
         {{{0, 0, 40, 30}, kRed}, {{5, 5, 15, 15}, clWhite}}},
        {"clip region object (one scan 3..20 on rows 5..10)",
         [](WmfWriter& w) {
             // A region object built from one scan; it takes slot 2, the first free one.
             w.Record(0x06FF, {0, 6, 0, 0, 30, 1, 2, 3, 5, 20, 10, 2, 5, 10, 3, 20, 2});
             // Selects region 2 as the clip, then fills a rectangle over the whole canvas, so only
             // the region shows red.
             w.Record(0x012C, {2}), Rectangle(w, 0, 0, 41, 31);
         },
         {{{3, 5, 20, 10}, kRed}}},
        {"region filled with a brush, and painted with the selected one",
         [](WmfWriter& w) {
             // Region in slot 2, blue brush in slot 3.
             w.Record(0x06FF, {0, 6, 0, 0, 30, 1, 2, 3, 5, 20, 10, 2, 5, 10, 3, 20, 2}).Brush(0, kBlue);
             // Fills region 2 with brush 3, leaving the selected red brush untouched.
             w.Record(0x0228, {2, 3});
             // A second region in slot 4 is painted with the selected brush, red.
             w.Record(0x06FF, {0, 6, 0, 0, 30, 1, 2, 0, 20, 2, 22, 2, 20, 22, 0, 2, 2}).Record(0x012B, {4});
         },
         {{{3, 5, 20, 10}, kBlue}, {{0, 20, 2, 22}, kRed}}},
        {"save and restore bring back the brush",
         [](WmfWriter& w) {
             // Saves the state, selects the blue brush from slot 2, then restores the most recent
             // save with -1, which brings back red.
             w.Brush(0, kBlue).Record(0x001E, {}).Select(2).Record(0x0127, {-1});
             Rectangle(w, 0, 0, 5, 5);
         },
         {{{0, 0, 4, 4}, kRed}}},
        {"deleted slot is reused by the next object",
         [](WmfWriter& w) { w.Record(0x01F0, {1}).Brush(0, kGreen).Select(1), Rectangle(w, 0, 0, 5, 5); },
         {{{0, 0, 4, 4}, kGreen}}},
        {"unknown record is skipped",
         [](WmfWriter& w) { w.Record(0x0999, {1, 2, 3, 4}), Rectangle(w, 0, 0, 5, 5); }, {{{0, 0, 4, 4}, kRed}}},
        {"cross hatch on a transparent background",
         [](WmfWriter& w) { w.Record(0x0102, {1}).Brush(2, kBlue, 4).Select(2), Rectangle(w, 0, 0, 17, 9); },
         {{{7, 0, 8, 8}, kBlue}, {{15, 0, 16, 8}, kBlue}, {{0, 7, 16, 8}, kBlue}}},
        {"horizontal hatch on an opaque green background",
         [&](WmfWriter& w) {
             w.Record(0x0102, {2}).Record(0x0201, {int(kGreen & 0xFFFF), int(kGreen >> 16)});
             w.Brush(2, kBlue, 0).Select(2), Rectangle(w, 0, 0, 9, 17);
         },
         {{{0, 0, 8, 16}, kGreen}, {{0, 7, 8, 8}, kBlue}, {{0, 15, 8, 16}, kBlue}}},
        {"stretched bitmap: each source pixel a 4 x 4 cell",
         [&](WmfWriter& w) { w.Record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 8, 8, 4, 4}, dib); },
         {{{4, 4, 8, 8}, kRed}, {{8, 4, 12, 8}, kGreen}, {{4, 8, 8, 12}, kBlue}, {{8, 8, 12, 12}, clBlack}}},
        {"bit block transfer of the bitmap's lower row, mirrored by a negative width",
         [&](WmfWriter& w) { w.Record(0x0B41, {0x0020, 0x00CC, 1, 2, 1, 0, 3, -6, 2, 10}, dib); },
         {{{5, 2, 8, 5}, clBlack}, {{8, 2, 11, 5}, kBlue}}},
        {"bitmap pattern brush tiles from the picture's origin",
         [&](WmfWriter& w) {
             // Two little-endian words, 5 and 0, come ahead of the bitmap in the brush record.
             Bytes brush{5, 0, 0, 0};
             Append(brush, dib);
             // The pattern is tiled from the picture's origin, not the rectangle's. So pixel (1,
             // 1) takes the bitmap's (1, 1), which is black.
             w.Record(0x0142, {}, brush).Select(2), Rectangle(w, 1, 1, 5, 4);
         },
         {{{1, 1, 2, 2}, clBlack}, {{2, 1, 3, 2}, kBlue}, {{3, 1, 4, 2}, clBlack}, {{1, 2, 2, 3}, kGreen},
          {{2, 2, 3, 3}, kRed}, {{3, 2, 4, 3}, kGreen}}},
    };
    // Each case starts from a fresh canvas, so slots and state never carry over between cases.
    for (const Case& c : cases) {
        WmfWriter w = Canvas();
        c.records(w);
        ExpectPainted(Play(w), c.expected, c.what);
    }
}

TEST(Wmf, WindowAndViewportMapLogicalUnitsOntoThePicture)
{
    struct Case {
        const char* what;
        std::function<void(WmfWriter&)> records;
        std::vector<Paint> expected;
    } const cases[] = {
        // The box is 400 x 300 units at 960 an inch: a tenth of a pixel each.
        {"the bounding box is the window", [](WmfWriter& w) { Rectangle(w, 100, 100, 200, 200); },
         {{{10, 10, 19, 19}, kRed}}},
        {"records set their own window",
         [](WmfWriter& w) {
             // Window origin (-100, -100) and extent 800 x 600 (parameters y first). Rectangle
             // 0..200 then maps to pixel edges (0 + 100) * 40 / 800 = 5 and 300 * 40 / 800 = 15,
             // less the pixel a pen-less rectangle leaves off.
             w.Record(0x0103, {8}).Record(0x020B, {-100, -100}).Record(0x020C, {600, 800});
             Rectangle(w, 0, 0, 200, 200);
         },
         {{{5, 5, 14, 14}, kRed}}},
        {"a window upside down turns the drawing over",
         [](WmfWriter& w) { w.Record(0x020B, {300, 0}).Record(0x020C, {-300, 400}), Rectangle(w, 0, 0, 100, 100); },
         {{{0, 20, 9, 29}, kRed}}},
    };
    for (const Case& c : cases) {
        // 400 x 300 units at 960 an inch give 40 x 30 pixels, a tenth of a pixel per unit.
        WmfWriter w = Canvas(400, 300, 960);
        c.records(w);
        const Picture p = Play(w);
        ASSERT_EQ(p.Width(), 40);
        ExpectPainted(p, c.expected, c.what);
    }
}

TEST(Wmf, EllipsesArcsAndPolygonsStayInTheirBoxes)
{
    struct Case {
        const char* what;
        uint16_t function;
        std::initializer_list<int> params;
        TRect bounds;
    } const cases[] = {
        {"ellipse", 0x0418, {24, 30, 4, 6}, {6, 4, 30, 24}},
        {"round rectangle", 0x061C, {8, 8, 24, 30, 4, 6}, {6, 4, 30, 24}},
        {"pie: the upper half", 0x081A, {14, 6, 14, 30, 24, 30, 4, 6}, {6, 4, 30, 15}},
        {"chord: the left half", 0x0830, {24, 18, 4, 18, 24, 30, 4, 6}, {6, 4, 19, 24}},
        {"polygon: the outline takes in every corner", 0x0324, {3, 5, 5, 20, 5, 5, 20}, {5, 5, 21, 21}},
    };
    // Each shape is drawn with a one-pixel black pen over the red brush, and must ink only its box
    // and fill some red.
    for (const Case& c : cases) {
        WmfWriter w = Canvas();
        w.Pen(0, 1, clBlack).Select(2).Record(c.function, c.params);
        const Picture p = Play(w);
        EXPECT_EQ(InkBounds(p), c.bounds) << c.what;
        EXPECT_GT(CountColor(p, kRed), 0) << c.what;
    }
    // The ellipse is symmetric and its middle row spans the box.
    WmfWriter w = Canvas();
    // Box from 5 to 31 across and 5 to 25 down.
    w.Record(0x0418, {25, 31, 5, 5});
    const Picture p = Play(w);
    EXPECT_EQ(InkBounds(p), (TRect{5, 5, 30, 24}));
    // Column x mirrors column 34 - x: ink spans 5..29, so 5 pairs with 29.
    for (int32_t y = 5; y < 24; ++y)
        for (int32_t x = 5; x < 30; ++x)
            ASSERT_EQ(p.Pixels.Pixel(x, y), p.Pixels.Pixel(34 - x, y)) << x << "," << y;
}

TEST(Wmf, PolygonFillModeDecidesTheStarsMiddle)
{
    const std::initializer_list<int> star{5, 20, 2, 29, 27, 2, 11, 38, 11, 9, 27};
    // Mode 1 is alternate and mode 2 winding.
    for (const int mode : {1, 2}) {
        WmfWriter w = Canvas();
        w.Record(0x0106, {mode}).Record(0x0324, star);
        const Picture p = Play(w);
        // The star's centre is covered twice, so only winding fills it, while a point lies covered
        // once and fills in both modes.
        EXPECT_EQ(p.Pixels.Pixel(20, 15), mode == 2 ? kRed : clWhite) << "mode " << mode;
        EXPECT_EQ(p.Pixels.Pixel(20, 5), kRed) << "mode " << mode;
        // Poly-polygon of two nested squares: alternate leaves the inner one open.
        WmfWriter nested = Canvas();
        // Two squares of four points each, 2..22 and 8..16, both traced the same way round. The
        // inner one has winding count 2.
        nested.Record(0x0106, {mode}).Record(0x0538, {2, 4, 4, 2, 2, 22, 2, 22, 22, 2, 22, 8, 8, 16, 8, 16, 16, 8, 16});
        const Picture q = Play(nested);
        EXPECT_EQ(q.Pixels.Pixel(12, 12), mode == 2 ? kRed : clWhite);
        EXPECT_EQ(q.Pixels.Pixel(4, 4), kRed);
    }
}

TEST(Wmf, WidePenCoversItsWidthAcrossTheLine)
{
    WmfWriter w = Canvas();
    // A 5-wide pen along row 10 from x 5 to 30 covers rows 8..12. The ink also reaches 2 pixels
    // past each end (3..32).
    w.Pen(0, 5, kBlue).Select(2).Record(0x0214, {10, 5}).Record(0x0213, {10, 30});
    const Picture p = Play(w);
    for (int32_t y = 6; y < 15; ++y)
        EXPECT_EQ(p.Pixels.Pixel(15, y), y >= 8 && y < 13 ? kBlue : clWhite) << y;
    EXPECT_EQ(InkBounds(p), (TRect{3, 8, 33, 13}));
}

TEST(Wmf, DashedPenLeavesGaps)
{
    WmfWriter w = Canvas();
    // A transparent background keeps the dash gaps white.
    w.Pen(1, 1, clBlack).Select(2).Record(0x0102, {1}).Record(0x0214, {5, 0}).Record(0x0213, {5, 40});
    const Picture p = Play(w);
    // Dashes of 18 on, 6 off.
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(p.Pixels.Pixel(x, 5), x % 24 < 18 ? clBlack : clWhite) << x;
}

// Text: the letters are in the text colour, the cell in the background colour when opaque,
// and the alignment moves them around the reference point.
TEST(Wmf, TextTakesItsColourSizeAndAlignment)
{
    auto text = [](int align, int bkMode, int height, int weight, bool italic = false) {
        WmfWriter w(0, 0, 300, 100, 96);
        // The font takes slot 0 of this fresh writer.
        w.Font(height, weight, italic, "Arial").Select(0);
        w.Record(0x0209, {int(kRed & 0xFFFF), int(kRed >> 16)});
        w.Record(0x0201, {int(kGreen & 0xFFFF), int(kGreen >> 16)});
        w.Record(0x0102, {bkMode}).Record(0x012E, {align});
        // Eight 'H' characters packed two per word, then y and x.
        w.Record(0x0521, {8, 0x4848, 0x4848, 0x4848, 0x4848, 30, 100});  // "HHHHHHHH" at (100, 30)
        return Play(w);
    };
    const Picture left = text(0, 1, -20, 400);
    const TRect ink = InkBounds(left);
    // A transparent background must leave no green and no blended colours.
    EXPECT_EQ(CountColor(left, kRed) + CountColor(left, clWhite), left.Width() * left.Height()) << "only ink and white";
    EXPECT_GE(ink.Left, 100);
    EXPECT_LE(ink.Left, 103);
    EXPECT_GE(ink.Top, 30);
    EXPECT_LE(ink.Bottom, 30 + 24);
    // A 20-pixel em, given as height -20, has capitals about 15 pixels tall.
    EXPECT_NEAR(RectHeight(ink), 15, 2) << "capital letters of a 20-pixel em";
    EXPECT_GT(RectWidth(ink), 80);

    const Picture right = text(2, 1, -20, 400);  // TA_RIGHT
    EXPECT_LE(InkBounds(right).Right, 100);
    EXPECT_GE(InkBounds(right).Right, 96);
    // Centred horizontally on x 100, with the baseline at y 30.
    const Picture centre = text(6 | 24, 1, -20, 400);  // TA_CENTER | TA_BASELINE
    EXPECT_NEAR((InkBounds(centre).Left + InkBounds(centre).Right) / 2.0, 100, 2);
    EXPECT_EQ(InkBounds(centre).Bottom, 30) << "capitals stand on the baseline";
    const Picture bold = text(0, 1, -20, 700);
    // Weight 700 must add more than a quarter to the red ink of weight 400.
    EXPECT_GT(CountColor(bold, kRed), CountColor(left, kRed) * 5 / 4);
    // Italic letters lean right: the top row of ink starts further right than the bottom row.
    const Picture italic = text(0, 1, -20, 400, true);
    auto firstInk = [](const Picture& p, int32_t y) {
        for (int32_t x = 0; x < p.Width(); ++x)
            if (p.Pixels.Pixel(x, y) != clWhite)
                return x;
        return -1;
    };
    const TRect slanted = InkBounds(italic);
    EXPECT_GE(firstInk(italic, slanted.Top) - firstInk(italic, slanted.Bottom - 1), 2);
    EXPECT_EQ(firstInk(left, ink.Top), firstInk(left, ink.Bottom - 1));
    const Picture bigger = text(0, 1, -40, 400);
    EXPECT_NEAR(RectHeight(InkBounds(bigger)), 30, 3);

    // An opaque background adds a green cell behind the letters while the letters keep the same
    // red pixels.
    const Picture opaque = text(0, 2, -20, 400);
    EXPECT_GT(CountColor(opaque, kGreen), 0);
    EXPECT_EQ(CountColor(opaque, kRed), CountColor(left, kRed));
    EXPECT_EQ(InkBounds(opaque).Top, 30) << "the cell starts at the reference point";
}

TEST(Wmf, BadFilesAreRefusedWithAClearError)
{
    WmfWriter good = Canvas();
    Rectangle(good, 0, 0, 10, 10);
    const Bytes file = good.File();
    // The 22-byte placeable header removed.
    Bytes bare(file.begin() + 22, file.end());
    Bytes zeroSize = file, hugeSize = file, hugeBox = file, shortParams = Canvas().File(), noInch = file;
    // The first record (at 40) claims 0 words, or more than the file holds.
    zeroSize[40] = zeroSize[41] = zeroSize[42] = zeroSize[43] = 0;
    // Sets the high word of the first record's size.
    hugeSize[42] = 0x7F;
    // Right and bottom of the placeable box set to 32767, with 1 unit per inch.
    hugeBox[10] = hugeBox[12] = 0xFF, hugeBox[11] = hugeBox[13] = 0x7F, hugeBox[14] = 1, hugeBox[15] = 0;
    // Zero units per inch.
    noInch[14] = noInch[15] = 0;
    {
        WmfWriter w = Canvas();
        w.Record(0x041B, {1, 2});  // a rectangle needs four words
        shortParams = w.File();
    }
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    } const cases[] = {
        {"no placeable header", bare, "placeable"},
        {"truncated", Bytes(file.begin(), file.end() - 9), "Truncated WMF"},
        {"header only", Bytes(file.begin(), file.begin() + 30), "Truncated WMF"},
        {"record of zero words", zeroSize, "Invalid WMF record size"},
        {"record longer than the file", hugeSize, "Truncated WMF"},
        {"record shorter than its parameters", shortParams, "Invalid WMF record"},
        {"box beyond the picture limit", hugeBox, "WMF picture too large"},
        {"no units per inch", noInch, "Invalid WMF header"},
    };
    for (const Case& c : cases) {
        try {
            DecodePicture(c.bytes, "wmf");
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Records with values at their limits draw what falls on the picture and nothing else.
TEST(Wmf, HostileValuesStayInsideThePicture)
{
    // A pen 32767 wide over ellipses, a line and a window that cover the whole coordinate range.
    WmfWriter w = Canvas();
    w.Pen(0, 32767, kBlue).Select(2);
    w.Record(0x0418, {32767, 32767, -32768, -32768});
    w.Record(0x0214, {-32768, -32768}).Record(0x0213, {32767, 32767});
    w.Record(0x020C, {1, 1}).Record(0x020B, {-32768, 32767}).Record(0x0418, {32767, 32767, -32768, -32768});
    // Restore, select and delete records naming saves and slots that were never made.
    w.Record(0x0127, {-30000}).Record(0x012D, {65535}).Record(0x01F0, {65535});
    w.Record(0x0521, {200, 'A', 'B'});  // a string longer than its record
    // The string record makes the whole file fail to decode.
    EXPECT_THROW(Play(w), DecodeError);
    WmfWriter shapes = Canvas();
    shapes.Pen(0, 32767, kBlue).Select(2);
    for (int k = 0; k < 50; ++k)
        shapes.Record(0x0418, {32767, 32767, -32768, -32768}).Record(0x0538, {1, 3, -32768, 0, 32767, 1, 0, 32767});
    const Picture p = Play(shapes);
    // The picture keeps its 40-pixel width from the header.
    EXPECT_EQ(p.Width(), 40);
}

}  // namespace
