// The show control's life, stepped frame by frame on a virtual clock: the worker thread
// asks the test (the GUI thread) to run each frame, and the test serves those calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fake_host.h"
#include "platform/testing/test_platform.h"
#include "transitions/pelmoscreen.h"

namespace {

constexpr TColor kBackground = RGB(9, 9, 9);

Bitmap Plain(int32_t w, int32_t h, TColor c)
{
    Bitmap b(w, h);
    b.Fill(c);
    return b;
}

class PelmoscreenTest : public ::testing::Test {
protected:
    PelmoscreenTest()
    {
        control = std::make_unique<TPelmoscreen>(&host);
        host.control = control.get();
        host.paintOnRepaint = true;
        control->SetColor(kBackground);
        control->SetStyle(5);
        control->Events().OnProgress = [this](TCustomPelmoscreen& c) {
            frames.push_back(c.Progress());
            times.push_back(platform.TickCount());
        };
        control->Events().OnComplete = [this](TCustomPelmoscreen&) { ++completed; };
        control->PictureRef().Assign(newPicture);
    }

    // Serves the worker's frame calls until the transition has ended and the worker left.
    void ServeUntilEnded()
    {
        while (control->Running() || control->HasAnimateThread())
            ASSERT_TRUE(platform.ServeOne()) << "the worker stopped asking";
    }
    // Serves exactly n calls of the worker.
    void ServeFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(platform.ServeOne());
    }

    platform::testing::TestPlatform platform;
    FakeHost host;
    Bitmap newPicture = Plain(40, 30, RGB(200, 100, 50));
    Bitmap oldPicture = Plain(40, 30, kBackground);
    std::unique_ptr<TPelmoscreen> control;
    std::vector<int> frames;
    std::vector<uint32_t> times;
    int completed = 0;
};

TEST(PelmoscreenDefaults, NewControl)
{
    TPelmoscreen c;
    EXPECT_EQ(c.Step(), 4);
    EXPECT_EQ(c.Delay(), 30);
    EXPECT_EQ(c.Style(), 101);
    EXPECT_TRUE(c.Threaded());
    EXPECT_EQ(c.ThreadPriority(), tpNormal);
    EXPECT_EQ(c.BgMode(), bmTiled);
    EXPECT_TRUE(c.AutoSize());
    EXPECT_FALSE(c.Center() || c.Stretch() || c.StretchFine() || c.Manual() || c.Reverse());
    EXPECT_EQ(c.Width(), 100);
    EXPECT_EQ(c.Height(), 100);
    EXPECT_TRUE(c.ScreenBitmap().Empty());
    EXPECT_EQ(c.Progress(), 0);
    EXPECT_FALSE(c.Running());
    EXPECT_TRUE(c.Preparer().PrepareOnLoad());
    EXPECT_EQ(c.ShowSettings().ImageSize, TImageSize::ShrinkToFit);
    EXPECT_FALSE(c.ShowSettings().PadToClient || c.ShowSettings().TransparentMode);
    EXPECT_TRUE(c.CaptionText().empty());
    c.SetStep(0);
    EXPECT_EQ(c.Step(), 1);
    c.SetStep(101);
    EXPECT_EQ(c.Step(), 100);
}

TEST_F(PelmoscreenTest, ForwardFrameSequencesAtDelayPace)
{
    struct Case {
        uint16_t step;
        std::vector<int> frames;
    };
    std::vector<int> byFour;
    for (int p = 4; p <= 100; p += 4)
        byFour.push_back(p);
    for (const Case& c : {Case{4, byFour}, Case{30, {30, 60, 90, 100}}}) {
        frames.clear(), times.clear(), completed = 0;
        control->SetStep(c.step);
        control->Start();  // threaded: returns at once
        EXPECT_TRUE(control->Running());
        ServeUntilEnded();
        // The first transition renders no starting frame, the next ones one at 0.
        if (!frames.empty() && frames.front() == 0)
            frames.erase(frames.begin()), times.erase(times.begin());
        EXPECT_EQ(frames, c.frames) << "step " << c.step;
        EXPECT_EQ(completed, 1);
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_EQ(times[i] - times[i - 1], 30u);
        EXPECT_EQ(control->ScreenBitmap(), newPicture);
        EXPECT_EQ(control->Progress(), 100);
    }
}

// At most one frame per refresh of the host's screen: a Delay shorter than the refresh
// period waits for the next refresh, a longer one keeps its own pace, and the progress
// still moves by Step each frame.
TEST_F(PelmoscreenTest, FramesComeNoFasterThanTheScreenRefreshes)
{
    struct Case {
        uint16_t delay;
        double period;
        uint32_t shortest, longest;  // between two frames
    };
    for (const Case& c : {Case{1, 1000.0 / 60, 16, 17}, Case{30, 1000.0 / 60, 30, 30}, Case{1, 0, 1, 1},
                          Case{10, 1000.0 / 75, 13, 14}}) {
        frames.clear(), times.clear();
        host.refreshPeriod = c.period;
        control->SetStep(4);
        control->SetDelay(c.delay);
        control->Start();
        ServeUntilEnded();
        if (!frames.empty() && frames.front() == 0)
            frames.erase(frames.begin()), times.erase(times.begin());
        ASSERT_EQ(frames.size(), 25u);
        EXPECT_EQ(frames.back(), 100);
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], c.shortest) << c.delay << " " << c.period << " frame " << i;
            EXPECT_LE(times[i] - times[i - 1], c.longest) << c.delay << " " << c.period << " frame " << i;
        }
        // The slots keep their phase: 24 periods on the whole, not 24 rounded-up ones.
        const double expected = 24 * std::max<double>(c.delay, c.period);
        EXPECT_NEAR(static_cast<double>(times.back() - times.front()), expected, 1.0) << c.delay << " " << c.period;
    }
}

TEST_F(PelmoscreenTest, ReverseEndsOnTheOldPicture)
{
    control->HandlePaint();  // the old picture is what the window shows: the background
    control->SetStep(30);
    control->SetReverse(true);
    control->Start();
    ServeUntilEnded();
    EXPECT_EQ(frames, (std::vector<int>{100, 70, 40, 10, 0}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(control->ScreenBitmap(), oldPicture);
}

TEST_F(PelmoscreenTest, StyleZeroWithoutHandlerShowsTheNewPictureAtOnce)
{
    control->SetStyle(0);
    control->Start();
    ServeUntilEnded();
    EXPECT_EQ(frames, std::vector<int>{100});
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(control->ScreenBitmap(), newPicture);
}

TEST_F(PelmoscreenTest, StyleZeroWithHandlerComposesEveryFrame)
{
    control->SetStyle(0);
    control->SetStep(25);
    std::vector<int> drawnAt;
    control->Events().OnCustomDraw = [&](TCustomPelmoscreen& c, const Bitmap&, Bitmap& screen) {
        drawnAt.push_back(c.Progress());
        screen.FillRect(TRect{0, 0, 1, 1}, RGB(1, 1, 1));
    };
    std::vector<TColor> corner;
    control->Events().OnAfterNewFrame = [&](TCustomPelmoscreen&, const Bitmap&, Bitmap& screen) {
        corner.push_back(screen.Pixel(0, 0));
    };
    control->Start();
    ServeUntilEnded();
    EXPECT_EQ(drawnAt, (std::vector<int>{25, 50, 75, 100}));
    // The handler's frame stands between 0 and 100; at 100 the new picture covers it.
    EXPECT_EQ(corner, (std::vector<TColor>{RGB(1, 1, 1), RGB(1, 1, 1), RGB(1, 1, 1), RGB(200, 100, 50)}));
    EXPECT_EQ(completed, 1);
}

TEST_F(PelmoscreenTest, ReverseWithoutEffectEndsInsteadOfLoopingForever)
{
    control->SetStyle(0);
    control->SetReverse(true);
    control->SetStep(30);
    control->HandlePaint();
    control->Start();
    ServeUntilEnded();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(control->Progress(), 0);
    EXPECT_EQ(control->ScreenBitmap(), oldPicture);
}

TEST_F(PelmoscreenTest, ManualStepping)
{
    control->SetStep(25);
    control->SetManual(true);
    control->Start();
    EXPECT_TRUE(frames.empty());  // the first transition: Progress is 0 already
    EXPECT_FALSE(control->HasAnimateThread());
    control->SetProgress(100);
    EXPECT_TRUE(control->Running());  // a manual transition ends by Stop or by leaving manual mode
    control->Stop();
    EXPECT_EQ(completed, 0);

    frames.clear();
    control->Start();
    EXPECT_EQ(frames, std::vector<int>{0});  // only the starting frame: the old picture
    control->SetProgress(50);
    EXPECT_EQ(frames, (std::vector<int>{0, 50}));
    control->SetProgress(50);
    EXPECT_EQ(frames, (std::vector<int>{0, 50}));
    EXPECT_FALSE(control->HasAnimateThread());

    control->SetManual(false);  // continues from 50 on the worker
    EXPECT_TRUE(control->HasAnimateThread());
    ServeUntilEnded();
    EXPECT_EQ(frames, (std::vector<int>{0, 50, 75, 100}));
    EXPECT_EQ(completed, 1);

    // Switched on while not running, Manual puts Progress where the next run starts.
    control->SetManual(true);
    EXPECT_EQ(control->Progress(), 0);
    control->SetManual(false);
    control->SetReverse(true);
    control->SetManual(true);
    EXPECT_EQ(control->Progress(), 100);
}

TEST_F(PelmoscreenTest, ProgressWrites)
{
    control->SetProgress(50);  // not running: nothing
    EXPECT_EQ(control->Progress(), 0);
    EXPECT_TRUE(frames.empty());
    control->SetManual(true);
    control->Start();
    control->SetProgress(30);
    control->SetProgress(200);  // clamped: the frame at 100
    EXPECT_EQ(frames, (std::vector<int>{30, 100}));
    EXPECT_EQ(control->ScreenBitmap(), newPicture);
    // Going back repaints the whole picture area, since effects invalidate only what they add.
    host.invalidated.clear();
    control->SetProgress(10);
    ASSERT_FALSE(host.invalidated.empty());
    EXPECT_EQ(host.invalidated.front(), (TRect{0, 0, 40, 30}));
}

TEST_F(PelmoscreenTest, StopDuringThreadedTransition)
{
    control->Start();
    ServeFrames(3);
    control->Stop();
    EXPECT_FALSE(control->Running());
    EXPECT_FALSE(control->HasAnimateThread());
    EXPECT_FALSE(control->Stopping());
    EXPECT_EQ(completed, 0);
    // The worker may have asked for one more frame before it saw the stop; Stop serves it.
    ASSERT_GE(frames.size(), 3u);
    ASSERT_LE(frames.size(), 4u);
    EXPECT_EQ(frames.back(), 4 * static_cast<int>(frames.size()));
    EXPECT_EQ(control->Progress(), frames.back());
    // The frame reached stays: the first 12 percent of the columns show the new picture.
    EXPECT_EQ(control->ScreenBitmap().Pixel(0, 0), RGB(200, 100, 50));
    EXPECT_EQ(control->ScreenBitmap().Pixel(39, 0), kBackground);
    control->Stop();  // not running: nothing
}

TEST_F(PelmoscreenTest, DestructionDuringThreadedTransitionEndsTheWorkerFirst)
{
    control->Start();
    ServeFrames(2);
    control.reset();  // the worker waits for its third frame, or is about to
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(frames, (std::vector<int>{4, 8}));
}

TEST_F(PelmoscreenTest, FailingFrameOnTheWorkerIsSkipped)
{
    control->SetStep(25);
    std::vector<int> rendered;
    control->Events().OnBeforeNewFrame = [&](TCustomPelmoscreen& c, const Bitmap&, Bitmap&) {
        if (c.Progress() == 50)
            throw std::runtime_error("handler failed");
    };
    control->Events().OnAfterNewFrame = [&](TCustomPelmoscreen& c, const Bitmap&, Bitmap&) {
        rendered.push_back(c.Progress());
    };
    control->Start();
    ServeUntilEnded();
    EXPECT_EQ(rendered, (std::vector<int>{25, 75, 100}));
    EXPECT_EQ(frames, (std::vector<int>{25, 75, 100}));
    EXPECT_EQ(completed, 1);
    // The frame after the failed one still comes a delay later, not at once.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1] - times[0], 2 * 30u);
}

TEST_F(PelmoscreenTest, FailingLastFrameOnTheWorkerIsDrawnAgainWhole)
{
    control->SetStep(50);
    control->Events().OnBeforeNewFrame = [&](TCustomPelmoscreen& c, const Bitmap&, Bitmap&) {
        if (c.Progress() == 100)
            throw std::runtime_error("handler failed");  // the frame holds the old picture
    };
    control->Start();
    ServeUntilEnded();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(control->ScreenBitmap(), newPicture);
}

TEST_F(PelmoscreenTest, SecondStartAndStartWithoutPictureDoNothing)
{
    control->Start();
    ServeFrames(1);
    control->Start();
    ServeUntilEnded();
    EXPECT_EQ(frames.size(), 25u);
    EXPECT_EQ(completed, 1);

    TPelmoscreen empty(&host);
    int changes = 0;
    empty.Events().OnComplete = [&](TCustomPelmoscreen&) { ++changes; };
    empty.Start();
    EXPECT_FALSE(empty.Running());
    EXPECT_EQ(changes, 0);
}

TEST_F(PelmoscreenTest, PictureAssignedDuringTransitionWaitsForTheNextStart)
{
    int changes = 0;
    control->Events().OnChange = [&](TCustomPelmoscreen&) { ++changes; };
    control->Start();
    ServeFrames(1);
    control->PictureRef().Assign(Plain(40, 30, RGB(0, 0, 255)));
    EXPECT_EQ(changes, 1);
    ServeUntilEnded();
    EXPECT_EQ(control->ScreenBitmap(), newPicture);
}

TEST_F(PelmoscreenTest, UnthreadedLoopPumpsMessagesAndWaitsMoreThanDelay)
{
    control->SetThreaded(false);
    control->SetStep(25);
    control->SetDelay(30);
    int pumps = 0;
    platform.OnProcessMessages = [&] {
        ++pumps;
        platform.Advance(7);
    };
    control->Start();  // returns when the transition has ended
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(frames, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(completed, 1);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 35u) << "the first multiple of 7 above 30";
    EXPECT_EQ(pumps, 15);

    // Delay 0 still waits for the tick count to move on.
    frames.clear(), times.clear();
    control->SetDelay(0);
    control->Start();
    EXPECT_EQ(frames.size(), 5u);  // a starting frame at 0, then 25..100
    for (size_t i = 2; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 7u);
}

TEST_F(PelmoscreenTest, UnthreadedStopFromAMessageEndsWithoutCompletion)
{
    control->SetThreaded(false);
    platform.OnProcessMessages = [&] {
        platform.Advance(10);
        if (control->Progress() >= 12)
            control->Stop();
    };
    control->Start();
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(frames, (std::vector<int>{4, 8, 12}));
}

TEST_F(PelmoscreenTest, FailingFrameInTheUnthreadedLoopReachesTheCaller)
{
    control->SetThreaded(false);
    platform.OnProcessMessages = [&] { platform.Advance(50); };
    control->Events().OnBeforeNewFrame = [&](TCustomPelmoscreen& c, const Bitmap&, Bitmap&) {
        if (c.Progress() == 8)
            throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(control->Start(), std::runtime_error);
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(completed, 0);
    control->Events().OnBeforeNewFrame = nullptr;
    control->Start();  // a later transition runs normally
    EXPECT_EQ(completed, 1);
}

TEST_F(PelmoscreenTest, FramesInvalidateWhatChangedAndRepaintAtOnce)
{
    control->SetManual(true);
    control->Start();
    host.invalidated.clear();
    host.repaints = 0;
    control->SetProgress(50);
    // Reveal from left at 50: only the uncovered part.
    EXPECT_EQ(host.invalidated, std::vector<TRect>{(TRect{0, 0, 20, 30})});
    EXPECT_EQ(host.repaints, 1);
    // The host painted the frame into the paint buffer.
    EXPECT_EQ(control->PaintBuffer().Pixel(0, 0), RGB(200, 100, 50));
    EXPECT_EQ(control->PaintBuffer().Pixel(39, 0), kBackground);
}

// What a window shows is only repainted where a frame invalidates it: every pixel that
// changes from one frame to the next must lie in what that frame invalidated, for every
// effect, the pixels a mirrored piece writes past its nominal rectangle included; and some
// frames repaint only part of the picture.
TEST_F(PelmoscreenTest, EveryFrameInvalidatesAllItChanges)
{
    const int32_t w = 48, h = 36;
    Bitmap oldPattern(w, h), newPattern(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            oldPattern.SetPixel(x, y, RGB(x, y, 10));
            newPattern.SetPixel(x, y, RGB(x, y, 200));
        }
    int partial = 0;  // frames that repainted less than the whole picture
    for (int32_t effect = 1; effect <= 150; ++effect) {
        // The window shows the old pattern...
        control->SetManual(false);
        control->SetStyle(0);
        control->PictureRef().Assign(oldPattern);
        control->Start();
        ServeUntilEnded();
        control->HandlePaint();
        ASSERT_EQ(control->PaintBuffer().Pixel(5, 7), oldPattern.Pixel(5, 7)) << effect;
        // ... and the effect changes it to the new one, a few steps at a time.
        control->SetStyle(static_cast<TShowStyle>(effect));
        control->PictureRef().Assign(newPattern);
        control->SetManual(true);
        control->Start();
        for (int32_t p = 3; p <= 100; p += p < 90 ? 9 : 3) {
            const Bitmap before = control->ScreenBitmap();
            host.invalidated.clear();
            control->SetProgress(p);
            std::vector<bool> repainted(static_cast<size_t>(w) * h, false);
            for (const TRect& r : host.invalidated)
                for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, h); ++y)
                    for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, w); ++x)
                        repainted[static_cast<size_t>(y) * w + x] = true;
            const Bitmap& after = control->ScreenBitmap();
            ASSERT_EQ(after.Width(), w);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_TRUE(repainted[static_cast<size_t>(y) * w + x] || before.Pixel(x, y) == after.Pixel(x, y))
                        << "effect " << effect << " progress " << p << " pixel " << x << "," << y;
            partial += std::count(repainted.begin(), repainted.end(), false) > 0;
        }
        control->Stop();
    }
    EXPECT_GT(partial, 0);
}

TEST_F(PelmoscreenTest, ClearScreenForgetsTheFrame)
{
    control->SetStyle(0);
    control->Start();
    ServeUntilEnded();
    ASSERT_FALSE(control->ScreenBitmap().Empty());
    control->ClearScreen();
    EXPECT_TRUE(control->ScreenBitmap().Empty());
    control->HandlePaint();
    EXPECT_EQ(control->PaintBuffer().Pixel(0, 0), kBackground);
}

}  // namespace
