// Where the frame sits and how the control paints (the frame composer), and how a picture
// is prepared before its transition (the picture preparer): fits, crop, background,
// caption, padding, loading by extension.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fake_host.h"
#include "imaging/png_encoder.h"
#include "platform/random.h"
#include "platform/testing/test_platform.h"
#include "transitions/pelmoscreen.h"

namespace {

// Background colour of both the control and the preparer's host; the tests expect it wherever
// neither picture nor background covers a pixel.
constexpr TColor kColor = RGB(7, 8, 9);

Bitmap Plain(int32_t w, int32_t h, TColor c)
{
    Bitmap b(w, h);
    b.Fill(c);
    return b;
}

// Pixel (x, y) holds x in red and green (low, high byte) and y in blue and... enough for
// telling columns and rows apart up to 4095 x 255.
Bitmap Coordinates(int32_t w, int32_t h)
{
    // Green always has bit 0x10 set, and kColor's green (8) lacks it, so no coordinate pixel ever
    // equals kColor. Example: (300, 5) stores R = 44, G = 0x10 | 1 = 17, B = 5.
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(x & 0xFF, 0x10 | ((x >> 8) & 0xF) | ((y >> 8) << 5), y & 0xFF));
    return b;
}

TPoint CoordinateOf(TColor c)
{
    // Reverses Coordinates and ignores the 0x10 bit: for (44, 17, 5), x = 44 | (17 & 0xF) << 8 =
    // 300 and y = 5 | (17 >> 5) << 8 = 5.
    return TPoint{GetRValue(c) | ((GetGValue(c) & 0xF) << 8), GetBValue(c) | ((GetGValue(c) >> 5) << 8)};
}

// Builds a control on the fake host. The members are declared platform, host, control, so the
// control is destroyed before the host it points to.
class CompositionTest : public ::testing::Test {
protected:
    CompositionTest()
    {
        control = std::make_unique<TPelmoscreen>(&host);
        // Autosize is switched off before alignment, so the size comes from the host's client area
        // and not from the picture. SizeChangeAndAutoSize shows that autosize takes the picture's
        // size.
        control->SetAutoSize(false);
        control->SetAlign(alClient);  // 1024 x 768, the host's client area
        control->SetColor(kColor);
        // With no background mode, only kColor shows outside the frame.
        control->SetBgMode(bmNone);
    }


    // A frame shown by the control: a transition without effect to picture.
    void Show(const Bitmap& picture)
    {
        control->SetStyle(0);
        // Unthreaded, so the tests read bounds and paint buffers right after Start returns. The
        // picture is assigned before Start.
        control->SetThreaded(false);
        control->PictureRef().Assign(picture);
        control->Start();
    }

    // Every file goes into one directory under the build tree; create_directories is a no-op when
    // it already exists, so each call may repeat it.
    std::filesystem::path TempFile(const std::string& name)
    {
        const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "transitions_tests_files";
        std::filesystem::create_directories(dir);
        return dir / name;
    }

    platform::testing::TestPlatform platform;
    FakeHost host;
    std::unique_ptr<TPelmoscreen> control;
};

// What the picture preparer sees: a 1024 x 768 control of kColor, with the fake painter.
struct FakePreparationHost : PreparationHost {
    int32_t ClientWidth() const override { return 1024; }
    int32_t ClientHeight() const override { return 768; }
    TColor Color() const override { return kColor; }
    platform::TextPainter* Text() const override { return &text; }
    // Mutable because Text() is const but hands out a non-const painter, and tests clear its drawn
    // list.
    mutable FakeTextPainter text;
};

// Inherits the fixture for TempFile and the control, but the preparer works against view, not the
// control.
class PreparationTest : public CompositionTest {
protected:
    PreparationTest() { show.Color = kColor; }

    // Hands the preparer the settings in show, as the control does.
    void Apply() { preparer.SetSettings(show); }

    FakePreparationHost view;
    PictureHolder picture;
    // Declared after picture and view, so both exist when the preparer is constructed from them.
    PicturePreparer preparer{picture, view};
    TShowSettings show;
};

TEST_F(PreparationTest, FitPictureModes)
{
    struct Case {
        TImageSize mode;
        int32_t pw, ph, w, h;
    };
    constexpr TImageSize shrink = TImageSize::ShrinkToFit, cut = TImageSize::CutCentre,
                         scale = TImageSize::ScaleToFit, unknown = static_cast<TImageSize>(3);
    // Worked fits into 1024 x 768: 1600 x 900 scales by 1024/1600 to height 576; 600 x 900 scales
    // by 768/900 to width 512. 400 x 300 is kept by shrink but enlarged by scale. Mode 3 leaves
    // the size alone. 40000 x 10 would come to 10 * 1024 / 40000, under one row.
    const Case cases[] = {
        {shrink, 1600, 1200, 1024, 768}, {shrink, 1600, 900, 1024, 576}, {shrink, 600, 900, 512, 768},
        {shrink, 400, 300, 400, 300},    {scale, 400, 300, 1024, 768},   {cut, 1600, 600, 1024, 768},
        {cut, 400, 300, 400, 300},       {unknown, 1600, 1200, 1600, 1200},
        // A long thin picture keeps a row instead of vanishing.
        {shrink, 40000, 10, 1024, 1},
    };
    for (const Case& c : cases) {
        picture.Assign(Plain(c.pw, c.ph, RGB(1, 1, 1)));
        preparer.FitPicture(c.mode);
        EXPECT_EQ(picture.Width(), c.w) << int(c.mode) << " " << c.pw << "x" << c.ph;
        EXPECT_EQ(picture.Height(), c.h) << int(c.mode) << " " << c.pw << "x" << c.ph;
    }
}

// SmoothScaling: a shrunk picture is its area average (a one-pixel checkerboard turns
// grey where dropping rows and columns leaves black or white); sizes are those of the
// plain fit, and enlarging stays the exact copy.
TEST_F(PreparationTest, SmoothScalingAveragesWhatItShrinks)
{
    auto checks = [](int32_t w, int32_t h) {
        Bitmap b(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                b.SetPixel(x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return b;
    };
    struct Case {
        bool smooth;
        TImageSize mode;
        int32_t pw, ph;
        bool grey;  // every pixel 127 or 128; else every pixel black or white
    } const cases[] = {
        {true, TImageSize::ShrinkToFit, 2048, 1536, true},
        {true, TImageSize::ScaleToFit, 2048, 1536, true},
        {false, TImageSize::ShrinkToFit, 2048, 1536, false},
        {true, TImageSize::ScaleToFit, 512, 384, false},  // enlarged 2:1, pixels repeated as before
    };
    for (const Case& c : cases) {
        show.SmoothScaling = c.smooth;
        Apply();
        picture.Assign(checks(c.pw, c.ph));
        preparer.FitPicture(c.mode);
        const Bitmap& p = picture.Graphic().Pixels;
        ASSERT_EQ(p.Width(), 1024);
        ASSERT_EQ(p.Height(), 768);
        int greys = 0, blackOrWhite = 0;
        for (int32_t y = 0; y < p.Height(); ++y)
            for (int32_t x = 0; x < p.Width(); ++x) {
                // Reads one byte per 3-byte pixel. The checkerboard and its greys have equal
                // channels, so one byte decides the class.
                const uint8_t v = p.Row(y)[3 * x];
                greys += v == 127 || v == 128;
                blackOrWhite += v == 0 || v == 255;
            }
        // Halving 2048 x 1536 averages each 2 x 2 block of two black and two white pixels to
        // 127.5, hence 127 or 128. Enlarging 512 x 384 repeats each pixel 2 x 2, so only black and
        // white remain.
        EXPECT_EQ(c.grey ? greys : blackOrWhite, 1024 * 768) << c.smooth << " " << int(c.mode) << " " << c.pw;
    }
    // A transparent part is averaged as the background colour it shows: every other
    // column clear, so each pixel is half the picture's colour, half the control's.
    imaging::Picture stripes;
    stripes.Pixels = Plain(2048, 1536, RGB(255, 254, 253));
    stripes.Alpha.resize(2048 * 1536);
    for (size_t i = 0; i < stripes.Alpha.size(); ++i)
        stripes.Alpha[i] = i % 2 ? 0 : 255;
    show.SmoothScaling = true;
    Apply();
    picture.Assign(std::move(stripes));
    preparer.FitPicture(TImageSize::ShrinkToFit);
    // Each averaged pair is (255, 254, 253) and kColor (7, 8, 9): (255 + 7) / 2 = (254 + 8) / 2 =
    // (253 + 9) / 2 = 131.
    EXPECT_EQ(picture.Graphic().Pixels, Plain(1024, 768, RGB(131, 131, 131)));

    // A JPEG read at a reduced scale (7/8 here: 963 x 769) fits as the full picture does,
    // 962 x 768, not as the reduced one would (961 x 768).
    const auto jpeg = TempFile("smooth-fit.jpg");
    // Needs ImageMagick's convert on the path. For 1100 x 878, 1100 * 768 / 878 = 962.2, truncated
    // to 962; the reduced 963 x 769 would give 961.7, truncated to 961.
    ASSERT_EQ(std::system(("convert -size 1100x878 gradient:navy-gold '" + jpeg.string() + "'").c_str()), 0);
    for (const bool smooth : {false, true}) {
        show.SmoothScaling = smooth;
        Apply();
        preparer.Load(jpeg.string());
        EXPECT_EQ(RectWidth(preparer.PictureRect()), 962) << smooth;
        EXPECT_EQ(RectHeight(preparer.PictureRect()), 768) << smooth;
    }
}

TEST_F(PreparationTest, CropTakesTheMiddle)
{
    // The middle 1024 of 1600 columns start at (1600 - 1024) / 2 = 288. The 600 rows are centred
    // in 768 from (768 - 600) / 2 = 84 to 683, with kColor above and below.
    picture.Assign(Coordinates(1600, 600));
    preparer.FitPicture(TImageSize::CutCentre);
    const Bitmap& p = picture.Graphic().Pixels;
    EXPECT_EQ(p.Pixel(0, 83), kColor);
    EXPECT_EQ(CoordinateOf(p.Pixel(0, 84)), (TPoint{288, 0}));
    EXPECT_EQ(CoordinateOf(p.Pixel(1023, 683)), (TPoint{1311, 599}));
    EXPECT_EQ(p.Pixel(1023, 684), kColor);
}

TEST_F(PreparationTest, RandomPositionOnlyForSmallerPictures)
{
    show.RandomPosition = true;
    Apply();
    // Seed() reflects the generator's state, so an unchanged value shows that no number was drawn.
    platform::Rng().SetSeed(42);
    picture.Assign(Plain(1024, 768, RGB(1, 1, 1)));
    preparer.ComposeBackground();
    EXPECT_EQ(platform::Rng().Seed(), 42u) << "no random draw for a control-sized picture";

    // A 24 x 68 picture placed somewhere on a control-sized canvas consumes random numbers.
    picture.Assign(Plain(24, 68, RGB(1, 1, 1)));
    preparer.ComposeBackground();
    EXPECT_NE(platform::Rng().Seed(), 42u);
    EXPECT_EQ(picture.Width(), 1024);
    EXPECT_EQ(picture.Height(), 768);
}

TEST_F(PreparationTest, BackgroundImageTiledOrStretched)
{
    imaging::Picture back;
    back.Pixels = Coordinates(100, 50);
    show.BackImage = std::make_shared<const imaging::Picture>(std::move(back));
    show.BackKind = TBackKind::Tiled;
    Apply();
    picture.Assign(Plain(24, 68, RGB(1, 1, 1)));
    preparer.ComposeBackground();
    const Bitmap& tiled = picture.Graphic().Pixels;
    // Tiles start at the corner, so (1023, 767) shows 1023 mod 100 = 23 and 767 mod 50 = 17. The
    // picture sits at ((1024 - 24) / 2, (768 - 68) / 2) = (500, 350).
    EXPECT_EQ(CoordinateOf(tiled.Pixel(1023, 767)), (TPoint{23, 17}));
    EXPECT_EQ(tiled.Pixel(500, 350), RGB(1, 1, 1));  // the picture, centred

    show.BackKind = TBackKind::Stretched;
    Apply();
    picture.Assign(Plain(24, 68, RGB(1, 1, 1)));
    preparer.ComposeBackground();
    const Bitmap& stretched = picture.Graphic().Pixels;
    // Stretched over the whole canvas, the last canvas pixel shows the last background pixel.
    EXPECT_EQ(CoordinateOf(stretched.Pixel(1023, 767)), (TPoint{99, 49}));
}

TEST_F(PreparationTest, CaptionPositions)
{
    preparer.SetCaptionText("0123456789");  // 100 x 20 in the fake painter
    preparer.SetPictureRect(TRect{0, 0, 1024, 576});
    struct Case {
        TCaptionPosition position;
        TPoint at;
    };
    // The text is centred: (1024 - 100) / 2 = 462. The numbers fit a 10-pixel margin with the
    // 576-row picture centred at rows 96..672: below 672 + 10 = 682, above 96 - 10 - 20 = 66, top
    // 10, bottom 768 - 10 - 20 = 738. Position 9 falls back to the bottom.
    const Case cases[] = {{TCaptionPosition::BelowPicture, {462, 682}},
                          {TCaptionPosition::AbovePicture, {462, 66}},
                          {TCaptionPosition::Bottom, {462, 738}},
                          {TCaptionPosition::Top, {462, 10}},
                          {static_cast<TCaptionPosition>(9), {462, 738}}};
    for (const Case& c : cases) {
        show.CaptionPosition = c.position;
        Apply();
        Bitmap canvas(1024, 768);
        view.text.drawn.clear();
        preparer.DrawCaption(canvas);
        EXPECT_EQ(view.text.drawn, std::vector<TPoint>{c.at}) << int(c.position);
    }
    show.CaptionPosition = TCaptionPosition::AtXY;
    show.CaptionX = 5000;
    show.CaptionY = -3;
    Apply();
    Bitmap canvas(1024, 768);
    view.text.drawn.clear();
    preparer.DrawCaption(canvas);
    // AtXY is clamped into the control: x 5000 becomes 1024 - 100 = 924, and y -3 becomes 0.
    EXPECT_EQ(view.text.drawn, std::vector<TPoint>{(TPoint{924, 0})});

    // Clamped into the control: below a full-height picture is off the bottom.
    show.CaptionPosition = TCaptionPosition::BelowPicture;
    Apply();
    preparer.SetPictureRect(TRect{0, 0, 1024, 768});
    view.text.drawn.clear();
    preparer.DrawCaption(canvas);
    EXPECT_EQ(view.text.drawn, std::vector<TPoint>{(TPoint{462, 738})});

    // ComposeCaption draws onto a control-sized copy of the picture.
    show.CaptionPosition = TCaptionPosition::Top;
    Apply();
    picture.Assign(Plain(200, 100, RGB(1, 1, 1)));
    preparer.ComposeCaption();
    EXPECT_EQ(picture.Width(), 1024);
    // The caption lands at the Top position. The 200 x 100 picture is centred with its corner at
    // ((1024 - 200) / 2, (768 - 100) / 2) = (412, 334).
    EXPECT_EQ(picture.Graphic().Pixels.Pixel(462, 10), clBlack);  // the caption's colour
    EXPECT_EQ(picture.Graphic().Pixels.Pixel(412, 334), RGB(1, 1, 1));
}

TEST_F(PreparationTest, LoadPicturePadsToCoverThePrevious)
{
    const auto big = TempFile("big.png"), small = TempFile("small.png"), broken = TempFile("broken.png");
    imaging::SavePng(Plain(800, 600, RGB(1, 2, 3)), big);
    imaging::SavePng(Plain(400, 300, RGB(4, 5, 6)), small);
    std::ofstream(broken) << "not a picture";

    preparer.Load(big.string());
    EXPECT_EQ(picture.Width(), 800);
    EXPECT_EQ(preparer.PictureRect(), (TRect{0, 0, 800, 600}));

    preparer.Load(small.string());
    // The new picture is padded beyond the previous 800 x 600 and centred with halves rounded up:
    // (803 - 400) / 2 = 201.5 gives 202, and (603 - 300) / 2 = 151.5 gives 152.
    EXPECT_EQ(picture.Width(), 803);
    EXPECT_EQ(picture.Height(), 603);
    EXPECT_EQ(preparer.PictureRect(), (TRect{202, 152, 602, 452}));
    EXPECT_EQ(preparer.PreviousPicture()->Width(), 400);

    // A file that cannot be decoded leaves the picture as it was.
    preparer.Load(broken.string());
    preparer.Load(TempFile("missing.jpg").string());
    EXPECT_EQ(picture.Width(), 803);

    show.PadToClient = true;
    Apply();
    preparer.ForgetPreviousPicture();
    preparer.Load(big.string());
    // With PadToClient the padding follows the client area instead: (1027 - 800) / 2 = 113.5 gives
    // 114, and (771 - 600) / 2 = 85.5 gives 86. Column 113 is padding.
    EXPECT_EQ(picture.Width(), 1027);
    EXPECT_EQ(picture.Height(), 771);
    EXPECT_EQ(preparer.PictureRect(), (TRect{114, 86, 914, 686}));
    EXPECT_EQ(picture.Graphic().Pixels.Pixel(113, 86), kColor);
    EXPECT_EQ(picture.Graphic().Pixels.Pixel(114, 86), RGB(1, 2, 3));
}

TEST_F(CompositionTest, GifKeepsTransparencyOtherFormatsAreFlattened)
{
    // A 1 x 1 GIF whose only pixel is transparent.
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                 0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    const auto gifFile = TempFile("clear.gif");
    std::ofstream(gifFile, std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
    // The byte table is written to disk verbatim; only the result of loading it is checked.
    EXPECT_TRUE(LoadShowPicture(gifFile.string(), kColor).HasAlpha());

    const auto pngFile = TempFile("plain.png");
    imaging::SavePng(Plain(3, 2, RGB(1, 2, 3)), pngFile);
    const imaging::Picture png = LoadShowPicture(pngFile.string(), kColor);
    EXPECT_FALSE(png.HasAlpha());
    EXPECT_EQ(png.Pixels, Plain(3, 2, RGB(1, 2, 3)));
    // Unlike preparer.Load, which keeps the old picture on failure, LoadShowPicture throws on a
    // missing file.
    EXPECT_THROW(LoadShowPicture(TempFile("missing.png").string(), kColor), imaging::DecodeError);
}

TEST_F(CompositionTest, FitRectAndPlacement)
{
    // 800 x 800 scales to 768 x 768 and is centred at (1024 - 768) / 2 = 128. 1600 x 900 becomes
    // 1024 x 576, offset (768 - 576) / 2 + 10 = 106.
    EXPECT_EQ(FitRect(TRect{0, 0, 800, 800}, TRect{0, 0, 1024, 768}), (TRect{128, 0, 896, 768}));
    EXPECT_EQ(FitRect(TRect{0, 0, 1600, 900}, TRect{10, 10, 1034, 778}),
              (TRect{10, 106, 1034, 682}));
    // A tie lets the height decide.
    EXPECT_EQ(FitRect(TRect{0, 0, 4, 3}, TRect{0, 0, 8, 6}), (TRect{0, 0, 8, 6}));

    control->SetCenter(true);
    Show(Plain(1100, 800, RGB(1, 1, 1)));
    // A centred picture larger than the control gets negative offsets: (1024 - 1100) / 2 = -38 and
    // (768 - 800) / 2 = -16. At 1200 x 900 below, both offsets are 50.
    EXPECT_EQ(control->PictureBounds(), (TRect{-38, -16, 1062, 784}));
    PaintLayout layout;
    layout.Width = 1024;
    layout.Height = 768;
    layout.FrameBounds = control->PictureBounds();
    // Clipped to the frame's bounds; the host clips to its window.
    EXPECT_EQ(FrameRectInClient(TRect{0, 0, 100, 100}, layout, true), (TRect{-38, -16, 62, 84}));
    control->SetBounds(0, 0, 1200, 900);
    EXPECT_EQ(control->PictureBounds(), (TRect{50, 50, 1150, 850}));
}

TEST_F(CompositionTest, StretchFineMapping)
{
    Show(Coordinates(800, 800));
    control->SetStretch(true);
    control->SetStretchFine(true);
    PaintLayout layout;
    layout.Width = 1024;
    layout.Height = 768;
    layout.FrameBounds = control->PictureBounds();
    layout.Stretch = layout.StretchFine = true;
    // 800 x 800 fills 768 x 768 from column 128, so the picture's 400 x 400 corner maps to 384 x
    // 384 pixels at 128..512.
    EXPECT_EQ(FrameRectInClient(TRect{0, 0, 400, 400}, layout, false), (TRect{128, 0, 512, 384}));

    control->HandlePaint();
    const Bitmap& b = control->PaintBuffer();
    EXPECT_EQ(b.Pixel(127, 0), kColor);
    EXPECT_EQ(CoordinateOf(b.Pixel(128, 0)), (TPoint{0, 0}));
    // The last picture column lands at 128 + 768 - 1 = 895.
    EXPECT_EQ(CoordinateOf(b.Pixel(895, 767)), (TPoint{799, 799}));
    EXPECT_EQ(b.Pixel(896, 0), kColor);
}

TEST_F(CompositionTest, CenteredBackgroundLargerThanClient)
{
    control->SetBgMode(bmCentered);
    control->BgPictureRef().Assign(Coordinates(1100, 800));
    control->HandlePaint();
    // The background is centred, so client (0, 0) shows ((1100 - 1024) / 2, (800 - 768) / 2) =
    // (38, 16).
    EXPECT_EQ(CoordinateOf(control->PaintBuffer().Pixel(0, 0)), (TPoint{38, 16}));
    EXPECT_EQ(CoordinateOf(control->PaintBuffer().Pixel(1023, 767)), (TPoint{1061, 783}));
}

TEST_F(CompositionTest, TileDrawCoversWholeCellsFromTheCorner)
{
    Bitmap canvas = Plain(100, 100, kColor);
    imaging::Picture tile;
    tile.Pixels = Coordinates(30, 20);
    TileDraw(canvas, TRect{5, 5, 65, 45}, &tile);
    // 60 div 30 + 1 = 3 columns and 40 div 20 + 1 = 3 rows, sticking out of the rectangle.
    EXPECT_EQ(canvas.Pixel(4, 4), kColor);
    EXPECT_EQ(CoordinateOf(canvas.Pixel(5, 5)), (TPoint{0, 0}));
    // Three cells of 30 x 20 from (5, 5) cover columns 5..94 and rows 5..64.
    EXPECT_EQ(CoordinateOf(canvas.Pixel(94, 64)), (TPoint{29, 19}));
    EXPECT_EQ(canvas.Pixel(95, 64), kColor);
    EXPECT_EQ(canvas.Pixel(94, 65), kColor);
    TileDraw(canvas, TRect{0, 0, 10, 10}, nullptr);  // nothing
}

// Painting only an update rectangle gives the pixels a whole repaint gives there.
TEST_F(CompositionTest, PartialPaintMatchesWholePaint)
{
    struct Setup {
        bool stretch, fine, center;
        TBackgroundMode bg;
    };
    // Every background mode that draws is combined with stretch, fine stretch and centring, each
    // setup on a 101 x 77 control.
    const Setup setups[] = {{false, false, true, bmTiled},
                            {true, false, false, bmStretched},
                            {true, true, false, bmTiled},
                            {false, false, false, bmCentered}};
    for (const Setup& s : setups) {
        auto prepare = [&](TPelmoscreen& c) {
            c.SetAutoSize(false);
            c.SetBounds(0, 0, 101, 77);
            c.SetColor(kColor);
            c.SetBgMode(s.bg);
            c.BgPictureRef().Assign(Coordinates(13, 11));
            c.SetCenter(s.center);
            c.SetStretch(s.stretch);
            c.SetStretchFine(s.fine);
            c.SetStyle(0);
            c.SetThreaded(false);
            c.PictureRef().Assign(Coordinates(37, 23));
            c.Start();
        };
        TPelmoscreen whole, parts;
        prepare(whole);
        prepare(parts);
        whole.HandlePaint();
        // The four rectangles tile the whole 101 x 77 area without overlap.
        for (const TRect& r : {TRect{0, 0, 33, 40}, TRect{33, 0, 101, 40}, TRect{0, 40, 60, 77}, TRect{60, 40, 101, 77}})
            parts.HandlePaint(r);
        EXPECT_EQ(parts.PaintBuffer(), whole.PaintBuffer()) << s.stretch << s.fine << s.center << int(s.bg);
    }
}

TEST_F(CompositionTest, SizeChangeAndAutoSize)
{
    control->SetAlign(alNone);
    control->SetAutoSize(true);
    control->PictureRef().Assign(Plain(320, 200, RGB(1, 1, 1)));
    EXPECT_EQ(control->Width(), 320);
    EXPECT_EQ(control->Height(), 200);
    // Autosize stays on, yet alignment to the client then sets the size: 640 wide from the host
    // and 768 high.
    control->SetAlign(alClient);
    host.width = 640;
    control->HostResized();
    EXPECT_EQ(control->Width(), 640);
    EXPECT_EQ(control->Height(), 768);
}

}  // namespace
