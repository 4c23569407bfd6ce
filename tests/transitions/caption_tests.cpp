// Readable captions: the words each source gives, the outline, shadow and band drawn in the
// contrasting colour, and a size that follows the control's height.
#include <gtest/gtest.h>

#include "platform/locale.h"
#include "platform/services.h"
#include "tests/transitions/fake_host.h"
#include "transitions/caption_style.h"
#include "transitions/caption_text.h"
#include "transitions/picture_holder.h"
#include "transitions/picture_preparer.h"

namespace {

using imaging::PhotoDate;
using imaging::PhotoMetadata;

std::string IsoDay(const PhotoDate& d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

TEST(CaptionText, EachSourceAndItsFallback)
{
    const PhotoMetadata both{PhotoDate{2019, 7, 14, 18, 5, 9}, "Sunset"};
    const PhotoMetadata dateOnly{PhotoDate{2019, 7, 14, 0, 0, 0}, ""};
    const PhotoMetadata titleOnly{std::nullopt, "Sunset"};
    const PhotoMetadata none{};
    const std::optional<std::string> listed = "From the list";
    const std::optional<std::string> unlisted;
    const struct {
        uint8_t source;
        std::optional<std::string> listed;
        PhotoMetadata metadata;
        std::string text;
    } cases[] = {
        {0, unlisted, both, "IMG_0042"},  // the classic rule: the file name
        {0, listed, both, "From the list"},
        {1, unlisted, both, "2019-07-14"},
        {2, unlisted, both, "Sunset"},
        {3, unlisted, both, "2019-07-14 \xC2\xB7 Sunset"},
        {3, unlisted, dateOnly, "2019-07-14"},
        {3, unlisted, titleOnly, "Sunset"},
        {3, unlisted, none, ""},  // nothing to say: no caption, not the file name
        {1, unlisted, titleOnly, ""},
        {2, unlisted, dateOnly, ""},
        {3, listed, both, "From the list"},  // the author's own words stand first
        {4, listed, both, "IMG_0042"},
        {4, unlisted, none, "IMG_0042"},
        {9, unlisted, both, "IMG_0042"},  // unknown sources read as the list
    };
    for (const auto& c : cases) {
        int reads = 0;
        const std::string text = CaptionTextOf(
            c.source, c.listed, "/photos/IMG_0042.jpg",
            [&] {
                ++reads;
                return c.metadata;
            },
            IsoDay);
        EXPECT_EQ(text, c.text) << int(c.source);
        // The file's metadata is read only for a source that uses it.
        const bool needsPhoto = (c.source >= 1 && c.source <= 3) && !c.listed;
        EXPECT_EQ(reads, needsPhoto ? 1 : 0) << int(c.source);
    }
}

// The date as the installed locale writes it; ISO 8601 without one, or for a day it
// cannot write.
TEST(CaptionText, DateInTheUsersLocale)
{
    struct DayMonthYear : platform::Locale {
        std::string LongDate(int y, int m, int d) const override
        {
            return m == 2 && d == 30 ? "" : std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
        }
    } locale;
    const platform::ServiceSet previous = platform::Services();
    platform::ServiceSet set = previous;
    set.locale = nullptr;
    platform::InstallServices(set);
    EXPECT_EQ(PhotoDateText(PhotoDate{2019, 7, 4, 1, 2, 3}), "2019-07-04");
    set.locale = &locale;
    platform::InstallServices(set);
    EXPECT_EQ(PhotoDateText(PhotoDate{2019, 7, 4, 1, 2, 3}), "4/7/2019");
    EXPECT_EQ(PhotoDateText(PhotoDate{2019, 2, 30, 0, 0, 0}), "2019-02-30");
    platform::InstallServices(previous);
}

// A painter whose letters are solid blocks: each character a 6 x 10 block at font size
// 10, scaled with the pixel height when one is given, so a test can tell letter from rim.
struct BlockPainter : platform::TextPainter {
    static int32_t Height(const platform::Font& f) { return f.PixelHeight > 0 ? f.PixelHeight : 10; }
    platform::TextExtent Measure(const platform::Font& f, const std::string& text) override
    {
        return {static_cast<int32_t>(text.size()) * Height(f) * 6 / 10, Height(f)};
    }
    void Draw(Bitmap& target, int32_t x, int32_t y, const platform::Font& f, const std::string& text) override
    {
        heights.push_back(Height(f));
        const platform::TextExtent e = Measure(f, text);
        target.FillRect(TRect{x, y, x + e.Width, y + e.Height}, f.Color);
    }
    std::vector<int32_t> heights;
};

TEST(CaptionStyle, ContrastingColour)
{
    EXPECT_EQ(ContrastingColor(clWhite), clBlack);
    EXPECT_EQ(ContrastingColor(RGB(255, 255, 0)), clBlack);
    EXPECT_EQ(ContrastingColor(clBlack), clWhite);
    EXPECT_EQ(ContrastingColor(RGB(0, 0, 200)), clWhite);
}

// White text on a white photo: the rim around the letters is black, so they stay readable;
// the letters themselves stay white and nothing beyond the style's reach changes.
TEST(CaptionStyle, OutlineShadowAndBandContrastWithTheText)
{
    for (const TCaptionStyle style : {TCaptionStyle::Outline, TCaptionStyle::Shadow, TCaptionStyle::Band}) {
        SCOPED_TRACE(int(style));
        BlockPainter painter;
        platform::Font font;
        font.Color = clWhite;
        font.PixelHeight = 40;
        Bitmap canvas(400, 200);
        canvas.Fill(clWhite);
        const platform::TextExtent e = painter.Measure(font, "abc");  // 72 x 40
        DrawStyledCaption(canvas, 100, 80, painter, font, "abc", e, style);
        const int32_t m = CaptionStyleMargin(style, e.Height);
        ASSERT_GT(m, 1);
        // Inside the letters: the text's own colour.
        EXPECT_EQ(canvas.Pixel(100 + e.Width / 2, 80 + e.Height / 2), clWhite);
        // Just outside the bottom-right of the letters: dark.
        const TColor rim = canvas.Pixel(100 + e.Width, 80 + e.Height);
        EXPECT_LT(GetGValue(rim), 128) << std::hex << rim;
        // Beyond the reach of the style: the photo as it was.
        EXPECT_EQ(canvas.Pixel(100 - m - 2, 80 - m - 2), clWhite);
        EXPECT_EQ(canvas.Pixel(100 + e.Width + m + 2, 80 + e.Height + m + 2), clWhite);
        if (style != TCaptionStyle::Shadow) {
            // An outline and a band surround the text on every side.
            EXPECT_LT(GetGValue(canvas.Pixel(99, 80 + e.Height / 2)), 128);
            EXPECT_LT(GetGValue(canvas.Pixel(100 + e.Width / 2, 79)), 128);
        }
    }
}

TEST(CaptionStyle, PlainDrawsAsThePainterDoes)
{
    BlockPainter painter;
    platform::Font font;
    font.Color = RGB(10, 20, 30);
    Bitmap styled(100, 50), direct(100, 50);
    styled.Fill(clWhite);
    direct.Fill(clWhite);
    DrawStyledCaption(styled, 5, 7, painter, font, "ab", painter.Measure(font, "ab"), TCaptionStyle::Plain);
    painter.Draw(direct, 5, 7, font, "ab");
    EXPECT_EQ(styled, direct);
}

struct SizedHost : PreparationHost {
    int32_t ClientWidth() const override { return width; }
    int32_t ClientHeight() const override { return height; }
    TColor Color() const override { return clBlack; }
    platform::TextPainter* Text() const override { return &painter; }
    int32_t width = 0, height = 0;
    mutable BlockPainter painter;
};

// The caption takes the same share of every screen's height: 1080 and 2160 device pixels
// (a 4K or a 2x screen) give letters in the ratio of the screens; without the key the
// font's own size holds whatever the screen.
TEST(CaptionStyle, SizeFollowsTheScreenHeight)
{
    const struct {
        int32_t screenSize;
        int32_t width, height;
        int32_t letters;
    } cases[] = {
        {30, 1920, 1080, 32}, {30, 3840, 2160, 64}, {30, 1280, 720, 21}, {0, 1920, 1080, 10}, {0, 3840, 2160, 10},
    };
    for (const auto& c : cases) {
        SizedHost host;
        host.width = c.width;
        host.height = c.height;
        PictureHolder picture;
        PicturePreparer preparer(picture, host);
        TShowSettings show;
        show.CaptionPosition = TCaptionPosition::Bottom;
        show.CaptionScreenSize = c.screenSize;
        show.CaptionStyle = TCaptionStyle::Outline;
        preparer.SetSettings(show);
        preparer.SetCaptionText("caption");
        Bitmap canvas(c.width, c.height);
        preparer.DrawCaption(canvas);
        ASSERT_EQ(host.painter.heights.size(), 1u);
        EXPECT_EQ(host.painter.heights[0], c.letters) << c.height;
    }
}

}  // namespace
