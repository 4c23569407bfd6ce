// Enhanced metafiles written record by record, played, and checked against the pixels the
// records call for.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/metafile_checks.h"
#include "tests/imaging/metafile_writer.h"

using namespace imaging;
using namespace imaging_test;

namespace {

// The expected colours here are what the played pictures are checked against, so a change to one
// of these changes every case that paints with it.
constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr int64_t kNullPen = 0x80000008, kBlackBrush = 0x80000004;

Picture Play(const EmfWriter& w) { return DecodePicture(w.File(), "emf"); }
// Record fields are passed as a list of integers, so a float goes in as its IEEE bit pattern, e.g.
// F(1) gives 0x3F800000.
int64_t F(float v) { return std::bit_cast<uint32_t>(v); }

// 16-bit points as a record's trailing bytes.
Bytes Points16(std::initializer_list<int> xy)
{
    Bytes b;
    for (int v : xy)
        Put16(b, uint16_t(v));
    return b;
}

// A 96 x 72 picture on a 96 pixels per inch reference device, so one device unit is one
// pixel; a null pen and a red brush (slot 1) selected.
EmfWriter Canvas()
{
    // The frame is in hundredths of a millimetre: 25.4 mm by 19.05 mm at 96 pixels per inch gives
    // 96 by 72 pixels.
    EmfWriter w(0, 0, 2540, 1905);
    // The order matters: the brush is created in slot 1 before it is selected, so every case
    // starts drawing with a red interior and no outline.
    w.Record(37, {kNullPen}).Record(39, {1, 0, kRed, 0}).Record(37, {1});
    return w;
}

void Rectangle(EmfWriter& w, int l, int t, int r, int b) { w.Record(43, {l, t, r, b}); }

// RGNDATA with the given rectangles.
Bytes RegionData(const std::vector<TRect>& rects)
{
    Bytes b;
    // The header is 32 bytes long, then a type value, the rectangle count and 16 bytes per
    // rectangle, with the bounding box left as zeros.
    for (uint32_t v : {32u, 1u, uint32_t(rects.size()), uint32_t(16 * rects.size()), 0u, 0u, 0u, 0u})
        Put32(b, v);
    for (const TRect& r : rects)
        for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom})
            Put32(b, uint32_t(v));
    return b;
}

// Width is frame width times 96 / 2540, rounded: 2553 gives 96.49, so 96, and 2554 gives 96.53, so
// 97; the frame's offset from the origin plays no part.
TEST(Emf, SizeComesFromTheFrameAtNinetySixPixelsPerInch)
{
    struct Case {
        int32_t left, top, right, bottom;
        int32_t width, height;
    } const cases[] = {
        {0, 0, 2540, 1270, 96, 48},
        {-1000, 500, 1540, 1770, 96, 48},
        {0, 0, 2553, 2554, 96, 97},  // 96.49 and 96.53 pixels
    };
    for (const Case& c : cases) {
        const Picture p = Play(EmfWriter(c.left, c.top, c.right, c.bottom));
        EXPECT_EQ(p.Width(), c.width) << c.right;
        EXPECT_EQ(p.Height(), c.height) << c.bottom;
        EXPECT_EQ(CountColor(p, clWhite), c.width * c.height) << "background";
    }
    // The frame goes onto the whole picture whatever the reference device: a device of
    // 100 pixels over 10 mm puts the frame's 25.4 mm on 254 device pixels.
    EmfWriter w(0, 0, 2540, 1270, 100, 10);
    // Selecting a stock black brush makes the only ink black, so InkBounds finds exactly the
    // rectangle's pixels.
    w.Record(37, {kBlackBrush}).Record(37, {kNullPen});
    // With 254 device pixels across 96 picture pixels, x 127 lands on 48, and 255 lands past the
    // right edge, so it is cut at 95.
    Rectangle(w, 127, 0, 255, 128);
    const Picture p = Play(w);
    EXPECT_EQ(InkBounds(p), (TRect{48, 0, 95, 47}));
}

TEST(Emf, RecordsPaintTheirPixels)
{
    const Bytes dib = MakeDib({{kRed, kGreen}, {kBlue, clBlack}});
    // The pixel bytes follow a 40-byte header, so their count is the DIB's size less 40.
    const int64_t cbBits = int64_t(dib.size()) - 40;
    struct Case {
        const char* what;
        std::function<void(EmfWriter&)> records;
        std::vector<Paint> expected;
    } const cases[] = {
        {"rectangle without pen: one pixel short on the right and bottom",
         [](EmfWriter& w) { Rectangle(w, 2, 3, 10, 8); }, {{{2, 3, 9, 7}, kRed}}},
        {"rectangle with a geometric pen three units wide",
         [](EmfWriter& w) {
             // The pen goes into slot 2 with a width of 3. Its outline straddles the edge, so it
             // reaches one pixel outside the rectangle and leaves red only from 4 to 10.
             w.Record(95, {2, 0, 0, 0, 0, 0x10000, 3, 0, clBlack, 0, 0}).Record(37, {2});
             Rectangle(w, 2, 3, 12, 10);
         },
         {{{1, 2, 13, 11}, clBlack}, {{4, 5, 10, 8}, kRed}}},
        {"stock black brush", [](EmfWriter& w) { w.Record(37, {kBlackBrush}), Rectangle(w, 0, 0, 4, 4); },
         {{{0, 0, 3, 3}, clBlack}}},
        {"polygon of 16-bit points", [](EmfWriter& w) { w.Record(86, {0, 0, 0, 0, 4}, Points16({2, 2, 10, 2, 10, 8, 2, 8})); },
         {{{2, 2, 10, 8}, kRed}}},
        {"nested squares, alternate fill",
         [](EmfWriter& w) {
             // The record holds two polygons of four points each. Under alternate fill the inner
             // square is enclosed twice, so it stays white.
             w.Record(8, {0, 0, 0, 0, 2, 8, 4, 4, 2, 2, 22, 2, 22, 22, 2, 22, 8, 8, 16, 8, 16, 16, 8, 16});
         },
         {{{2, 2, 22, 22}, kRed}, {{8, 8, 16, 16}, clWhite}}},
        {"nested squares, winding fill",
         [](EmfWriter& w) {
             // Both squares run the same way round, so under winding fill the inner one counts as
             // inside and fills red.
             w.Record(19, {2}).Record(8, {0, 0, 0, 0, 2, 8, 4, 4, 2, 2, 22, 2, 22, 22, 2, 22, 8, 8, 16, 8, 16, 16, 8, 16});
         },
         {{{2, 2, 22, 22}, kRed}}},
        {"filled path",
         [](EmfWriter& w) {
             // The outline starts at (2,2) and runs through three more corners; the path is then
             // ended and filled with the red brush.
             w.Record(59, {}).Record(27, {2, 2}).Record(54, {12, 2}).Record(54, {12, 9}).Record(54, {2, 9});
             w.Record(61, {}).Record(60, {}).Record(62, {0, 0, 0, 0});
         },
         {{{2, 2, 12, 9}, kRed}}},
        {"path as clip",
         [](EmfWriter& w) {
             // Only the path's rectangle stays drawable. The full-picture rectangle is 97 by 73 so
             // that, even one pixel short with no pen, it still covers all 96 by 72 pixels.
             w.Record(59, {}).Record(43, {5, 5, 15, 15}).Record(60, {}).Record(67, {5});
             Rectangle(w, 0, 0, 97, 73);
         },
         {{{5, 5, 15, 15}, kRed}}},
        {"clip region of device rectangles, then reset",
         [](EmfWriter& w) {
             const Bytes rgn = RegionData({{3, 4, 20, 10}, {30, 4, 31, 5}});
             // Region rectangles are in device pixels. The second one shows that a clip region of
             // one pixel works too.
             w.Record(75, {int64_t(rgn.size()), 5}, rgn);
             Rectangle(w, 0, 0, 97, 73);
             // A region size of 0 removes the clip, so the black square at 50 is drawn even though
             // it lies outside both clip rectangles.
             w.Record(75, {0, 5}).Record(37, {kBlackBrush});
             Rectangle(w, 50, 50, 53, 53);
         },
         {{{3, 4, 20, 10}, kRed}, {{30, 4, 31, 5}, kRed}, {{50, 50, 52, 52}, clBlack}}},
        {"region filled with a brush, and painted with the selected one",
         [](EmfWriter& w) {
             const Bytes blue = RegionData({{1, 1, 4, 3}}), selected = RegionData({{6, 1, 8, 2}});
             // The blue brush goes into slot 2 and fills its region without being selected; the
             // next region is painted with the selected red brush.
             w.Record(39, {2, 0, kBlue, 0}).Record(71, {0, 0, 0, 0, int64_t(blue.size()), 2}, blue);
             w.Record(74, {0, 0, 0, 0, int64_t(selected.size())}, selected);
         },
         {{{1, 1, 4, 3}, kBlue}, {{6, 1, 8, 2}, kRed}}},
        {"intersected clip", [](EmfWriter& w) { w.Record(30, {5, 5, 15, 15}), Rectangle(w, 0, 0, 97, 73); },
         {{{5, 5, 15, 15}, kRed}}},
        {"world transform: scale 2 then move by 1",
         [](EmfWriter& w) { w.Record(35, {F(2), 0, 0, F(2), F(1), F(1)}), Rectangle(w, 1, 1, 5, 5); },
         {{{3, 3, 10, 10}, kRed}}},
        {"world transform turning a quarter: the rectangle stands on its side",
         [](EmfWriter& w) { w.Record(35, {0, F(1), F(-1), 0, F(20), 0}), Rectangle(w, 2, 3, 10, 8); },
         {{{12, 2, 17, 10}, kRed}}},
        {"anisotropic window and viewport",
         [](EmfWriter& w) {
             // A window extent of 200 over a viewport extent of 20 scales by a tenth: 50..150
             // becomes 5..15, one pixel short at 14.
             w.Record(17, {8}).Record(9, {200, 200}).Record(11, {20, 20});
             Rectangle(w, 50, 50, 150, 150);
         },
         {{{5, 5, 14, 14}, kRed}}},
        {"tenths of a millimetre, y upward",
         [](EmfWriter& w) { w.Record(17, {2}), Rectangle(w, 0, 0, 127, -127); }, {{{0, 0, 47, 47}, kRed}}},
        {"saved state restored", [](EmfWriter& w) { w.Record(33, {}).Record(37, {kBlackBrush}).Record(34, {-1}), Rectangle(w, 0, 0, 4, 4); },
         {{{0, 0, 3, 3}, kRed}}},
        {"Bézier along a line",
         [](EmfWriter& w) { w.Record(38, {2, 0, 0, 0, kBlue}).Record(37, {2}).Record(85, {0, 0, 0, 0, 4}, Points16({2, 5, 5, 5, 8, 5, 12, 5})); },
         {{{2, 5, 12, 6}, kBlue}}},
        {"set pixel", [](EmfWriter& w) { w.Record(15, {3, 4, kGreen}); }, {{{3, 4, 4, 5}, kGreen}}},
        {"stretched DIB: each source pixel a 4 x 4 cell",
         [&](EmfWriter& w) {
             Bytes bits(dib);
             // The 2 by 2 source is stretched to 8 by 8 at (4,4). The header is placed right after
             // the 18 fields and the bits 40 bytes after it.
             w.Record(81, {0, 0, 0, 0, 4, 4, 0, 0, 2, 2, EmfWriter::After(18), 40, EmfWriter::After(18) + 40, cbBits, 0,
                           0x00CC0020, 8, 8},
                      bits);
         },
         {{{4, 4, 8, 8}, kRed}, {{8, 4, 12, 8}, kGreen}, {{4, 8, 8, 12}, kBlue}, {{8, 8, 12, 12}, clBlack}}},
        {"bit block transfer of a DIB",
         [&](EmfWriter& w) {
             // The world transform in this record is the identity (F(1) on the diagonal), so each
             // source pixel maps to one destination pixel from (1,1).
             w.Record(76, {0, 0, 0, 0, 1, 1, 2, 2, 0x00CC0020, 0, 0, F(1), 0, 0, F(1), 0, 0, 0, 0,
                           EmfWriter::After(23), 40, EmfWriter::After(23) + 40, cbBits},
                      dib);
         },
         {{{1, 1, 2, 2}, kRed}, {{2, 1, 3, 2}, kGreen}, {{1, 2, 2, 3}, kBlue}, {{2, 2, 3, 3}, clBlack}}},
        {"stretched bit block transfer of the DIB's right column",
         [&](EmfWriter& w) {
             // The source is x 1, width 1, height 2, stretched to 3 by 4, so each of the right
             // column's two pixels becomes a 3 by 2 block.
             w.Record(77, {0, 0, 0, 0, 1, 1, 3, 4, 0x00CC0020, 1, 0, F(1), 0, 0, F(1), 0, 0, 0, 0,
                           EmfWriter::After(25), 40, EmfWriter::After(25) + 40, cbBits, 1, 2},
                      dib);
         },
         {{{1, 1, 4, 3}, kGreen}, {{1, 3, 4, 5}, clBlack}}},
        {"glyph numbers draw only the opaque rectangle",
         [](EmfWriter& w) {
             // The background colour is blue. The text draws only the opaque rectangle 2,2 to 6,5,
             // with no shortfall, and the glyph indices leave no ink.
             w.Record(25, {kBlue}).Record(84, {0, 0, 0, 0, 1, F(1), F(1), 2, 2, 2, EmfWriter::After(17), 0x12, 2, 2, 6, 5, 0},
                                          Bytes{0x2B, 0, 0x2C, 0});
         },
         {{{2, 2, 6, 5}, kBlue}}},
        {"alpha blend of premultiplied half-covering red, and of the same at a constant half",
         [](EmfWriter& w) {
             Bytes dib;
             for (uint32_t v : {40u, 1u, 1u})
                 Put32(dib, v);
             Put16(dib, 1), Put16(dib, 32);
             dib.resize(40, 0);
             // The pixel is red 128 at coverage 128, already premultiplied. Against white, the
             // first blend gives 128 + 255 * 127/255 = 255 for red and 127 for green.
             Append(dib, Bytes{0, 0, 128, 128});
             // The second blend ignores per-pixel coverage and uses a constant of 128. Red comes
             // to 128 * 128/255 + 255 * 127/255, about 191, and lands at x 3.
             for (int64_t blend : {0x01FF0000, 0x00800000})
                 w.Record(114, {0, 0, 0, 0, blend == 0x01FF0000 ? 1 : 3, 1, 2, 2, blend, 0, 0, F(1), 0, 0, F(1), 0, 0, 0, 0,
                                EmfWriter::After(25), 40, EmfWriter::After(25) + 40, 4, 1, 1},
                          dib);
         },
         {{{1, 1, 3, 3}, RGB(255, 127, 127)}, {{3, 1, 5, 3}, RGB(191, 127, 127)}}},
        {"DIB pattern brush",
         [&](EmfWriter& w) {
             // The DIB becomes the pattern of brush slot 2, so the 3 by 3 rectangle, two pixels
             // wide once one short, shows the four colours one pixel each.
             w.Record(94, {2, 0, EmfWriter::After(6), 40, EmfWriter::After(6) + 40, cbBits}, dib).Record(37, {2});
             Rectangle(w, 0, 0, 3, 3);
         },
         {{{0, 0, 1, 1}, kRed}, {{1, 0, 2, 1}, kGreen}, {{0, 1, 1, 2}, kBlue}, {{1, 1, 2, 2}, clBlack}}},
        {"unknown record is skipped", [](EmfWriter& w) { w.Record(500, {1, 2, 3}), Rectangle(w, 0, 0, 5, 5); },
         {{{0, 0, 4, 4}, kRed}}},
    };
    for (const Case& c : cases) {
        // Each case draws on its own fresh canvas, so no selection or clip carries over from one
        // case to the next.
        EmfWriter w = Canvas();
        c.records(w);
        ExpectPainted(Play(w), c.expected, c.what);
    }
}

// EXTTEXTOUTW with a font of 30 pixels, red letters; dx, when given, places each letter.
Picture Text(const std::u16string& text, std::vector<int32_t> dx, int align = 0)
{
    EmfWriter w = Canvas();
    Bytes font;
    // The negative height asks for a character height of 30 pixels; 400 is the weight.
    for (int32_t v : {-30, 0, 0, 0, 400})
        Put32(font, uint32_t(v));
    for (int k = 0; k < 8; ++k)
        font.push_back(0);
    std::u16string face = u"Arial";
    // The face name fills 32 UTF-16 units, padded with zeros after "Arial".
    face.resize(32);
    for (char16_t c : face)
        Put16(font, c);
    // The font is created in slot 3 and selected, with red text and the given alignment.
    w.Record(82, {3}, font).Record(37, {3}).Record(24, {kRed}).Record(18, {1}).Record(22, {align});
    Bytes tail;
    for (char16_t c : text)
        Put16(tail, c);
    // Records must be a multiple of four bytes long, so the string is padded before the advances.
    while (tail.size() % 4)
        tail.push_back(0);
    // An offset of 0 tells the player that no advances were given, so it falls back to the font's
    // own spacing.
    const int64_t offDx = dx.empty() ? 0 : EmfWriter::After(17) + int64_t(tail.size());
    for (int32_t d : dx)
        Put32(tail, uint32_t(d));
    // The reference point is (10,20). The test below expects the ink to start at or just right of
    // x 10 and at or below y 20.
    w.Record(84, {0, 0, 0, 0, 1, F(1), F(1), 10, 20, int64_t(text.size()), EmfWriter::After(17), 0, 0, 0, 0, 0, offDx},
             tail);
    return Play(w);
}

TEST(Emf, TextIsDrawnInItsColourAtItsPlace)
{
    const Picture plain = Text(u"II", {});
    // Every pixel must be red or white, so the letters are drawn with no blended edge pixels.
    EXPECT_EQ(CountColor(plain, kRed) + CountColor(plain, clWhite), plain.Width() * plain.Height());
    const TRect ink = InkBounds(plain);
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Left, 14);
    EXPECT_GE(ink.Top, 20);
    EXPECT_NEAR(RectHeight(ink), 22, 2) << "capitals of a 30-pixel em";
    // With advances of 40 the second letter starts 40 pixels after the first.
    const Picture spaced = Text(u"II", {40, 40});
    EXPECT_EQ(InkBounds(spaced).Left, ink.Left);
    // The span of two letters 40 apart is 40 plus one letter's width.
    EXPECT_EQ(RectWidth(InkBounds(spaced)), 40 + RectWidth(InkBounds(Text(u"I", {}))));
    // Letters outside Latin-1 and a surrogate pair without a glyph are no trouble.
    EXPECT_GT(CountColor(Text(u"\u0416\u00c4\U0001F600", {}), kRed), 0);
}

TEST(Emf, BadFilesAreRefusedWithAClearError)
{
    EmfWriter good = Canvas();
    Rectangle(good, 0, 0, 10, 10);
    const Bytes file = good.File();
    Bytes zeroSize = file, oddSize = file, longRecord = file, hugeFrame = file, noDevice = file, hugeHandles = file,
          bigCount = file;
    // The first record after the 88-byte header: its size at 92.
    zeroSize[92] = 0;
    oddSize[92] = 10;
    // Setting the size's third byte adds 0x100000 bytes, far past the end of the file.
    longRecord[94] = 0x10;
    // These are the high bytes of the frame's right and bottom.
    hugeFrame[34] = 0x7F, hugeFrame[35] = 0x7F, hugeFrame[38] = 0x7F, hugeFrame[39] = 0x7F;
    // The millimetre size of the reference device is small, so zeroing its low two bytes makes it
    // zero.
    noDevice[80] = noDevice[81] = 0;
    Bytes shortFields;
    {
        EmfWriter w = Canvas();
        // A rectangle record needs four fields; this one gets two.
        w.Record(43, {1, 2});
        shortFields = w.File();
    }
    Bytes countMismatch;
    {
        EmfWriter w = Canvas();
        // One polygon claims 900000 points while the record holds far fewer.
        w.Record(8, {0, 0, 0, 0, 1, 900000, 3, 0, 0, 1, 1, 2, 0});
        countMismatch = w.File();
    }
    Bytes pointsPastEnd;
    {
        EmfWriter w = Canvas();
        // The point count 0x7FFFFFFF is followed by a single point.
        w.Record(3, {0, 0, 0, 0, 0x7FFFFFFF, 1, 1});
        pointsPastEnd = w.File();
    }
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    } const cases[] = {
        {"truncated", Bytes(file.begin(), file.end() - 12), "Truncated EMF"},
        {"header only in part", Bytes(file.begin(), file.begin() + 60), "EMF"},
        {"record of zero bytes", zeroSize, "Invalid EMF record size"},
        {"record size not a multiple of four", oddSize, "Invalid EMF record size"},
        {"record longer than the file", longRecord, "Truncated EMF"},
        {"fields past the record", shortFields, "Invalid EMF record"},
        {"poly-polygon counts that do not add up", countMismatch, "Invalid EMF poly-polygon"},
        {"more points than the record holds", pointsPastEnd, "Invalid EMF record"},
        {"frame beyond the picture limit", hugeFrame, "EMF picture too large"},
        {"reference device without millimetres", noDevice, "Invalid EMF header"},
    };
    for (const Case& c : cases) {
        try {
            DecodePicture(c.bytes, "emf");
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Values at their limits draw what falls on the picture, and a drawing that asks for
// unbounded work ends with an error rather than a hang.
TEST(Emf, HostileValuesStayInsideThePictureAndTheBudget)
{
    EmfWriter w = Canvas();
    // A huge scale with a NaN offset puts the rectangle nowhere finite, and playing must still go
    // on.
    w.Record(35, {F(1e30f), 0, 0, F(-1e30f), F(std::numeric_limits<float>::quiet_NaN()), 0});
    Rectangle(w, 0, 0, 10, 10);
    w.Record(35, {F(1), 0, 0, F(1), 0, 0});
    // The pen width here is the largest 32-bit value.
    w.Record(95, {2, 0, 0, 0, 0, 0x10000, 0x7FFFFFFF, 0, kBlue, 0, 0}).Record(37, {2});
    w.Record(42, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    w.Record(3, {0, 0, 0, 0, 3, INT32_MIN, 0, INT32_MAX, 1, 0, INT32_MAX});
    w.Record(26, {INT32_MAX, INT32_MIN}).Record(34, {INT32_MIN}).Record(37, {INT32_MAX}).Record(40, {0x7FFFFFFF});
    const Picture p = Play(w);
    // Despite these values the picture keeps its 96 pixel width.
    EXPECT_EQ(p.Width(), 96);

    // Letters of the largest size across the whole picture, a hundred thousand of them.
    EmfWriter heavy = Canvas();
    Bytes font;
    for (int32_t v : {-3000, 0, 0, 0, 400})
        Put32(font, uint32_t(v));
    // The record is padded to 92 bytes, which leaves the face name empty.
    font.resize(92, 0);
    heavy.Record(82, {3}, font).Record(37, {3});
    Bytes letters;
    for (int k = 0; k < 2000; ++k)
        Put16(letters, 'W');
    letters.resize(letters.size() + 4 * 2000, 0);  // every advance 0: all on the same spot
    // Fifty records of 2000 letters each make 100000 letters 3000 pixels high, all at one spot, so
    // playing must end with the "too complex" error.
    for (int k = 0; k < 50; ++k)
        heavy.Record(84, {0, 0, 0, 0, 1, F(1), F(1), 0, -1800, 2000, EmfWriter::After(17), 0, 0, 0, 0, 0,
                          EmfWriter::After(17) + 4000},
                     letters);
    try {
        Play(heavy);
        ADD_FAILURE() << "unbounded drawing played to its end";
    } catch (const DecodeError& e) {
        EXPECT_NE(std::string(e.what()).find("too complex"), std::string::npos) << e.what();
    }
}

}  // namespace
