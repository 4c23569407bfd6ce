// A picture's pan and zoom while it stands, on the virtual clock: the path a seed draws, the
// frames the control draws from it (smooth, sub-pixel, paced by the visible move), what stays
// put around them, and the transition that follows starting from the last moved frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "fake_host.h"
#include "platform/testing/test_platform.h"
#include "transitions/motion_path.h"
#include "transitions/pelmoscreen.h"

namespace {

constexpr int32_t kW = 96, kH = 64;
constexpr TColor kBackground = RGB(5, 6, 7);
constexpr uint32_t kRefreshMs = 16;

// Red rises 2 levels a pixel to the right, green 3 a pixel down: a move of d pixels changes a
// level by about 2d or 3d. Blue is a hard edge in the middle, which a smooth move blurs by a
// fraction and a stepped one never does.
Bitmap Ramps(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(2 * x, 3 * y, x < w / 2 ? 0 : 240));
    return b;
}

int MaxDifference(const Bitmap& a, const Bitmap& b, int channel)
{
    int most = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            most = std::max(most, std::abs(a.Row(y)[3 * x + channel] - b.Row(y)[3 * x + channel]));
    return most;
}

TEST(MotionPath, SeedRepeatsThePathAndDrawsStayInRange)
{
    platform::Random a(77), b(77);
    bool directionsDiffer = false;
    MotionPath first = DrawMotionPath(a);
    EXPECT_EQ(DrawMotionPath(b).Direction, first.Direction);
    for (int i = 0; i < 200; ++i) {
        const MotionPath p = DrawMotionPath(a);
        const MotionPath q = DrawMotionPath(b);
        ASSERT_EQ(p.ZoomPercent, q.ZoomPercent);
        ASSERT_EQ(p.Direction, q.Direction);
        ASSERT_GE(p.ZoomPercent, 5);
        ASSERT_LE(p.ZoomPercent, 15);
        ASSERT_GE(p.Direction, 0);
        ASSERT_LT(p.Direction, 360);
        directionsDiffer = directionsDiffer || p.Direction != first.Direction;
    }
    EXPECT_TRUE(directionsDiffer);
}

// The path starts at the whole picture, ends zoomed by its percentage, drifts toward its
// direction and never shows beyond the picture.
TEST(MotionPath, WindowsFromTheWholePictureTowardTheDirection)
{
    struct Case {
        int32_t direction;
        double across, down;  // where the end window lies in the room the zoom leaves, 0..1
    } const cases[] = {{0, 1, 0.5}, {90, 0.5, 1}, {180, 0, 0.5}, {270, 0.5, 0}, {45, 0.854, 0.854}};
    for (const Case& c : cases) {
        const MotionPath path{10, c.direction};
        const ZoomWindow start = MotionWindow(path, 200, 100, 0);
        EXPECT_DOUBLE_EQ(start.Step, 1);
        EXPECT_NEAR(start.Left, 0, 1e-9);
        EXPECT_NEAR(start.Top, 0, 1e-9);
        const ZoomWindow end = MotionWindow(path, 200, 100, 1);
        EXPECT_NEAR(end.Step, 1 / 1.1, 1e-12);
        const double roomX = 200 - 200 / 1.1, roomY = 100 - 100 / 1.1;
        EXPECT_NEAR(end.Left, roomX * c.across, 0.01) << c.direction;
        EXPECT_NEAR(end.Top, roomY * c.down, 0.01) << c.direction;
        for (double t = 0; t <= 1; t += 0.05) {
            const ZoomWindow w = MotionWindow(path, 200, 100, t);
            ASSERT_GE(w.Left, -1e-9);
            ASSERT_LE(w.Left + 200 * w.Step, 200 + 1e-9);
            ASSERT_GE(w.Top, -1e-9);
            ASSERT_LE(w.Top + 100 * w.Step, 100 + 1e-9);
        }
    }
}

class MotionShow : public ::testing::Test {
protected:
    MotionShow()
    {
        host.width = kW;
        host.height = kH;
        host.paintOnRepaint = true;
        control = std::make_unique<TPelmoscreen>(&host);
        host.control = control.get();
        control->SetAlign(alClient);
        control->SetAutoSize(false);
        control->SetCenter(true);
        control->SetThreaded(false);
        settings.Color = kBackground;
        settings.Motion = true;
    }

    // Prepares picture and shows it whole at once, as a transition that ran to its end.
    void Show(const Bitmap& picture, const std::string& caption = "")
    {
        control->SetShowSettings(settings);
        control->SetCaptionText(caption);
        control->LoadPicture(
            [&] {
                imaging::Picture p;
                p.Pixels = picture;
                return p;
            },
            "photo.bmp");
        control->SetStyle(0);
        control->Start();
        ASSERT_FALSE(control->Running());
        ASSERT_EQ(control->Progress(), 100);
    }

    // Ticks every refresh for ms and gives each frame the control drew.
    std::vector<Bitmap> Run(uint32_t ms)
    {
        std::vector<Bitmap> drawn;
        const uint32_t end = platform.TickCount() + ms;
        while (platform.TickCount() < end) {
            platform.Advance(kRefreshMs);
            const Bitmap before = control->ScreenBitmap();
            control->MotionTick(kRefreshMs);
            if (!(control->ScreenBitmap() == before))
                drawn.push_back(control->ScreenBitmap());
        }
        return drawn;
    }

    platform::testing::TestPlatform platform;
    FakeHost host;
    std::unique_ptr<TPelmoscreen> control;
    TShowSettings settings;
};

}  // namespace

// Frames at fixed clock times: each differs from the one before by a fraction of a pixel
// (the ramps change by less than one pixel's step), the edge takes in-between levels (no
// stepping to whole pixels), and the paint buffer shows each one.
TEST_F(MotionShow, FramesMoveBySubPixelSteps)
{
    const Bitmap picture = Ramps(kW, kH);
    Show(picture);
    EXPECT_EQ(control->ScreenBitmap(), picture);
    ASSERT_TRUE(control->BeginMotion(MotionPath{15, 30}, 2000));
    const std::vector<Bitmap> frames = Run(2100);
    EXPECT_FALSE(control->Moving());
    // A frame only for a visible move: far fewer than the 131 refreshes at the start and end
    // of the path, where it moves slowly, but frames all along.
    ASSERT_GE(frames.size(), 40u);
    EXPECT_LT(frames.size(), 131u);
    bool between = false;
    const Bitmap* last = &picture;
    for (const Bitmap& f : frames) {
        EXPECT_LE(MaxDifference(*last, f, 2), 2) << "red moved a pixel or more in one frame";
        EXPECT_LE(MaxDifference(*last, f, 1), 3) << "green moved a pixel or more in one frame";
        for (int32_t y = 0; y < kH && !between; ++y)
            for (int32_t x = 0; x < kW && !between; ++x) {
                const int blue = f.Row(y)[3 * x];
                between = blue > 0 && blue < 240;
            }
        last = &f;
    }
    EXPECT_TRUE(between) << "the edge never fell between two pixels";
    EXPECT_EQ(control->PaintBuffer(), frames.back());
    // The end is zoomed by 15 %: the red ramp is flatter than 2 a pixel across the frame.
    const Bitmap& end = frames.back();
    const int rise = GetRValue(end.Pixel(kW - 1, 0)) - GetRValue(end.Pixel(0, 0));
    EXPECT_NEAR(rise, 2 * (kW - 1) / 1.15, 2);
}

// The same path gives the same frames at the same times; another path others.
TEST_F(MotionShow, SamePathSameFrames)
{
    const Bitmap picture = Ramps(kW, kH);
    std::vector<std::vector<Bitmap>> runs;
    for (const MotionPath& path : {MotionPath{12, 200}, MotionPath{12, 200}, MotionPath{12, 20}}) {
        Show(picture);
        ASSERT_TRUE(control->BeginMotion(path, 1000));
        runs.push_back(Run(600));
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NE(runs[0], runs[2]);
}

// Around the moving picture everything stays: the caption over it, the blurred fill beside a
// portrait, the preview's padding; the picture's own place changes.
TEST_F(MotionShow, CaptionFillAndPaddingStayPut)
{
    struct Case {
        const char* name;
        Bitmap picture;
        bool fill, pad;
        std::string caption;
        TRect place;  // where the picture lies in the frame
    } const cases[] = {
        {"caption over the photo", Ramps(kW, kH), false, false, "ab", TRect{0, 0, kW, kH}},
        {"portrait on its fill", Ramps(32, kH), true, false, "", TRect{32, 0, 64, kH}},
        {"preview's padding", Ramps(kW, kH), false, true, "", TRect{2, 2, kW + 2, kH + 2}},
    };
    for (const Case& c : cases) {
        settings.BlurFill = c.fill;
        settings.PadToClient = c.pad;
        settings.CaptionPosition = c.caption.empty() ? TCaptionPosition::None : TCaptionPosition::Bottom;
        settings.CaptionFont.Color = RGB(250, 250, 250);
        Show(c.picture, c.caption);
        const Bitmap still = control->ScreenBitmap();
        ASSERT_TRUE(control->BeginMotion(MotionPath{15, 60}, 1000)) << c.name;
        const std::vector<Bitmap> frames = Run(1000);
        ASSERT_FALSE(frames.empty()) << c.name;
        const Bitmap& moved = frames.back();
        ASSERT_EQ(moved.Width(), still.Width()) << c.name;
        // The fake painter fills the caption's cell: 20 pixels a letter wide, 20 high, at the
        // bottom, 10 above the edge.
        const TRect caption = c.caption.empty() ? TRect{} : TRect{38, kH - 30, 58, kH - 10};
        int changedInside = 0;
        for (int32_t y = 0; y < still.Height(); ++y)
            for (int32_t x = 0; x < still.Width(); ++x) {
                const bool inCaption = x >= caption.Left && x < caption.Right && y >= caption.Top && y < caption.Bottom;
                const bool inPlace = x >= c.place.Left && x < c.place.Right && y >= c.place.Top && y < c.place.Bottom;
                if (inCaption)
                    ASSERT_EQ(moved.Pixel(x, y), RGB(250, 250, 250)) << c.name << " caption at " << x << "," << y;
                else if (!inPlace)
                    ASSERT_EQ(moved.Pixel(x, y), still.Pixel(x, y)) << c.name << " beside at " << x << "," << y;
                else
                    changedInside += moved.Pixel(x, y) != still.Pixel(x, y);
            }
        EXPECT_GT(changedInside, RectWidth(c.place) * RectHeight(c.place) / 4) << c.name;
    }
}

// The next transition's outgoing picture is what the screen showed: the last moved frame,
// not the picture as it stood before it moved.
TEST_F(MotionShow, TransitionStartsFromTheLastMovedFrame)
{
    const Bitmap picture = Ramps(kW, kH);
    Show(picture);
    ASSERT_TRUE(control->BeginMotion(MotionPath{10, 120}, 3000));
    const std::vector<Bitmap> frames = Run(1500);
    ASSERT_FALSE(frames.empty());
    ASSERT_NE(frames.back(), picture);
    EXPECT_TRUE(control->Moving());

    Bitmap next(kW, kH);
    next.Fill(RGB(10, 200, 30));
    control->LoadPicture([&] {
        imaging::Picture p;
        p.Pixels = next;
        return p;
    }, "next.bmp");
    control->SetManual(true);
    control->SetStyle(118);
    control->Start();
    EXPECT_FALSE(control->Moving());
    EXPECT_EQ(control->ScreenBitmap(), frames.back());  // progress 0: the outgoing picture alone
    control->SetProgress(50);
    // Halfway through the fade the outgoing side still carries the moved ramps.
    EXPECT_NE(control->ScreenBitmap().Pixel(10, 10), next.Pixel(10, 10));
    control->Stop();
    // A tick after the transition began draws nothing more.
    platform.Advance(100);
    EXPECT_EQ(control->MotionTick(kRefreshMs), 0u);
}

// Without the key nothing moves: the control has nothing to move, and the frame stays as the
// transition left it whatever the clock does.
TEST_F(MotionShow, KeyOffLeavesThePictureStill)
{
    settings.Motion = false;
    const Bitmap picture = Ramps(kW, kH);
    Show(picture);
    EXPECT_EQ(control->Preparer().Motion(), nullptr);
    EXPECT_FALSE(control->BeginMotion(MotionPath{15, 0}, 1000));
    EXPECT_TRUE(Run(1000).empty());
    EXPECT_EQ(control->ScreenBitmap(), picture);
}

// The wait before the next look: never below the refresh, longer where the path is slow,
// and 0 once it has ended.
TEST(PictureMotion, LooksNoSoonerThanTheRefreshAndLessOftenWhenSlow)
{
    PictureMotion motion(MotionPath{15, 0}, 10000, 1000, 1920, 1080);
    const uint32_t atStart = motion.NextLookMs(1000, kRefreshMs);
    const uint32_t midway = motion.NextLookMs(6000, kRefreshMs);
    EXPECT_GE(midway, kRefreshMs);
    EXPECT_GT(atStart, midway);
    ZoomWindow w;
    EXPECT_FALSE(motion.Due(1000, w));  // nothing has moved yet
    EXPECT_TRUE(motion.Due(6000, w));
    EXPECT_FALSE(motion.Due(6000 + 1, w));  // a millisecond later: less than an eighth of a pixel
    EXPECT_EQ(motion.NextLookMs(11000, kRefreshMs), 0u);
    EXPECT_TRUE(motion.Ended(11000));
    // The clock wraps as the platform's does.
    PictureMotion wrapping(MotionPath{15, 0}, 1000, 0xFFFFFF00u, 100, 100);
    EXPECT_FALSE(wrapping.Ended(0x100u));
    EXPECT_TRUE(wrapping.Ended(0x300u));
}
