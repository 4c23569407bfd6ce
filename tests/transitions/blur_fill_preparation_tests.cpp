// The blurred fill as the picture preparer uses it: beside a portrait, above and below a
// wide picture, not at all for a picture that covers the control or when the key is off.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_host.h"
#include "graphics/blur_fill.h"
#include "transitions/picture_preparer.h"

namespace {

constexpr TColor kColor = RGB(7, 8, 9);
constexpr int32_t W = 1024, H = 768;

struct Host : PreparationHost {
    int32_t ClientWidth() const override { return W; }
    int32_t ClientHeight() const override { return H; }
    TColor Color() const override { return kColor; }
    platform::TextPainter* Text() const override { return nullptr; }
};

// Top half warm, bottom half cool, with a fine pattern so that a copy shows.
Bitmap TwoTone(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, y < h / 2 ? RGB(200 + (x + y) % 3, 120, 40) : RGB(40, 120, 200 + (x * y) % 5));
    return b;
}

struct Average {
    double r = 0, g = 0, b = 0;
};

Average AverageOf(const Bitmap& b, const TRect& r)
{
    Average a;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x) {
            const TColor c = b.Pixel(x, y);
            a.r += GetRValue(c);
            a.g += GetGValue(c);
            a.b += GetBValue(c);
        }
    const double n = double(RectWidth(r)) * RectHeight(r);
    return Average{a.r / n, a.g / n, a.b / n};
}

TShowSettings FillOn()
{
    TShowSettings show;
    show.Color = kColor;
    show.BlurFill = true;
    return show;
}

imaging::Picture PictureOf(const Bitmap& pixels, int32_t fullWidth = 0, int32_t fullHeight = 0)
{
    imaging::Picture p;
    p.Pixels = pixels;
    p.FullWidth = fullWidth;
    p.FullHeight = fullHeight;
    return p;
}

TRect Middle(const Bitmap& b)
{
    const int32_t x = (W - b.Width()) / 2, y = (H - b.Height()) / 2;
    return TRect{x, y, x + b.Width(), y + b.Height()};
}

class BlurFillPreparation : public ::testing::Test {
protected:
    // Prepares source as the show does when it was read ahead with fill beside it.
    void Prepare(const Bitmap& source, std::optional<Bitmap> fill = std::nullopt)
    {
        preparer.SetSettings(show);
        preparer.Load(
            [&] {
                preparer.SetNextFill(std::move(fill));
                return PictureOf(source);
            },
            "photo.bmp");
    }
    const Bitmap& Prepared() const { return picture.Graphic().Pixels; }

    // The picture stands in the middle of the prepared one exactly as it was.
    void ExpectPictureInPlace(const Bitmap& source)
    {
        const TRect r = Middle(source);
        ASSERT_EQ(RectWidth(preparer.PictureRect()), source.Width());
        ASSERT_EQ(RectHeight(preparer.PictureRect()), source.Height());
        for (int32_t y = 0; y < source.Height(); ++y)
            for (int32_t x = 0; x < source.Width(); ++x)
                ASSERT_EQ(Prepared().Pixel(r.Left + x, r.Top + y), source.Pixel(x, y)) << x << "," << y;
    }

    Host host;
    PictureHolder picture;
    PicturePreparer preparer{picture, host};
    TShowSettings show = FillOn();
};

}  // namespace

// A portrait on a landscape control: the sides are its own colours, darker, in their places
// (warm beside the warm top, cool beside the cool bottom); the picture itself is untouched.
TEST_F(BlurFillPreparation, PortraitSidesShowItsDarkenedColours)
{
    const Bitmap portrait = TwoTone(300, 600);
    Prepare(portrait);
    ASSERT_TRUE(preparer.Filled());
    ASSERT_EQ(Prepared().Width(), W);
    ASSERT_EQ(Prepared().Height(), H);
    EXPECT_EQ(Middle(portrait), (TRect{362, 84, 662, 684}));
    ExpectPictureInPlace(portrait);

    const Average own = AverageOf(portrait, portrait.Bounds());
    for (const TRect side : {TRect{0, 0, 362, H}, TRect{662, 0, W, H}}) {
        const Average a = AverageOf(Prepared(), side);
        // Darkened to a little over half, each channel in the picture's own proportion.
        for (const auto& [mine, its] : {std::pair{a.r, own.r}, {a.g, own.g}, {a.b, own.b}}) {
            EXPECT_GT(mine, its * 0.45) << side.Left;
            EXPECT_LT(mine, its * 0.65) << side.Left;
        }
        // Warm above, cool below.
        const Average top = AverageOf(Prepared(), TRect{side.Left, 0, side.Right, 200});
        const Average bottom = AverageOf(Prepared(), TRect{side.Left, H - 200, side.Right, H});
        EXPECT_GT(top.r, top.b + 40) << side.Left;
        EXPECT_GT(bottom.b, bottom.r + 40) << side.Left;
    }
    int background = 0;
    for (int32_t y = 0; y < H; ++y)
        background += Prepared().Pixel(0, y) == kColor;
    EXPECT_EQ(background, 0);
}

// A wide picture that fills the width: only the bands above and below are filled.
TEST_F(BlurFillPreparation, WidePictureGetsBandsAboveAndBelow)
{
    const Bitmap wide = TwoTone(W, 400);
    Prepare(wide);
    ASSERT_TRUE(preparer.Filled());
    EXPECT_EQ(Middle(wide), (TRect{0, 184, W, 584}));
    ExpectPictureInPlace(wide);
    const Average above = AverageOf(Prepared(), TRect{0, 0, W, 184});
    const Average below = AverageOf(Prepared(), TRect{0, 584, W, H});
    EXPECT_GT(above.r, 60);
    EXPECT_GT(below.b, 60);
    EXPECT_NE(Prepared().Pixel(0, 0), kColor);
}

// A picture that covers the control, as it is or once shrunk, needs no fill: none is made,
// and one made anyway is not used.
TEST_F(BlurFillPreparation, PictureCoveringTheControlIsNotFilled)
{
    for (const Bitmap& source : {TwoTone(W, H), TwoTone(2 * W, 2 * H)}) {
        EXPECT_TRUE(PictureFill(show, PictureOf(source), kColor, W, H).Empty()) << source.Width();
        Prepare(source, Bitmap(W, H));
        EXPECT_FALSE(preparer.Filled()) << source.Width();
        EXPECT_EQ(Prepared().Width(), W);
    }
    // A picture the decoder reduced counts as the full one fitted: a landscape read at a
    // reduced size a pixel short of the control covers it, a portrait does not.
    EXPECT_FALSE(FitLeavesSpace(TImageSize::ShrinkToFit, PictureOf(TwoTone(W + 1, H), 4 * W, 4 * H), W, H));
    EXPECT_FALSE(FitLeavesSpace(TImageSize::ScaleToFit, PictureOf(TwoTone(W - 1, H - 1), 4 * W, 4 * H), W, H));
    EXPECT_TRUE(FitLeavesSpace(TImageSize::ShrinkToFit, PictureOf(TwoTone(H, 2 * H), 2 * H, 4 * H), W, H));
}

// The fill made in the background is the one shown; one made for another size is made again.
TEST_F(BlurFillPreparation, TheFillReadAheadIsUsedWhenItFits)
{
    const Bitmap portrait = TwoTone(300, 600);
    Prepare(portrait, Bitmap(W, H));  // black: not what the preparer would make
    EXPECT_EQ(Prepared().Pixel(0, 0), RGB(0, 0, 0));
    Prepare(portrait, Bitmap(W / 2, H));
    EXPECT_EQ(Prepared().Pixel(0, 0), BlurredFill(portrait, W, H).Pixel(0, 0));
    EXPECT_NE(Prepared().Pixel(0, 0), RGB(0, 0, 0));
}

// Without the key a fill, even one handed over, changes nothing: the picture is prepared as
// it always was (left at its size, for the effects to centre on the colour).
TEST_F(BlurFillPreparation, KeyOffLeavesTheClassicPicture)
{
    show.BlurFill = false;
    for (const Bitmap& source : {TwoTone(300, 600), TwoTone(W, 400), TwoTone(W, H)}) {
        preparer.ForgetPreviousPicture();  // no padding to the picture before
        Prepare(source, Bitmap(W, H));
        EXPECT_FALSE(preparer.Filled());
        EXPECT_EQ(Prepared(), source) << source.Width() << "x" << source.Height();
        EXPECT_TRUE(PictureFill(show, PictureOf(source), kColor, W, H).Empty());
    }
}
