// The slideshow driver, stepped on the virtual clock: the picture timer fires by moving
// the clock, and the show control's worker asks the test (the GUI thread) for each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "imaging/png_encoder.h"
#include "platform/background_work.h"
#include "platform/random.h"
#include "platform/testing/test_platform.h"
#include "screens/encrypted_picture.h"
#include "screens/run_pelmoscreen.h"
#include "tests/config/temp_folder.h"
#include "tests/transitions/fake_host.h"

namespace {

constexpr int32_t kW = 64, kH = 48;
constexpr TColor kBackground = RGB(1, 2, 3);

std::string PngBytes(int32_t w, int32_t h, TColor c)
{
    Bitmap b(w, h);
    b.Fill(c);
    const std::vector<uint8_t> bytes = imaging::EncodePng(b);
    return std::string(bytes.begin(), bytes.end());
}

// Background work held at a gate: each job runs on a thread of its own once the test opens
// the gate, standing in for a decode that takes long. Installed over the test platform.
class GatedBackground final : public platform::BackgroundWork {
public:
    GatedBackground()
    {
        platform::ServiceSet set = platform::Services();
        set.background = this;
        m_previous = platform::InstallServices(set);
    }
    ~GatedBackground() override
    {
        Open();
        WaitIdle();
        platform::InstallServices(m_previous);
    }
    void Run(std::function<void()> job) override
    {
        std::lock_guard lock(m_mutex);
        ++m_started;
        m_threads.emplace_back([this, job = std::move(job)] {
            {
                std::unique_lock wait(m_mutex);
                m_changed.wait(wait, [this] { return m_open; });
            }
            job();
        });
    }
    bool Busy() override
    {
        std::lock_guard lock(m_mutex);
        return !m_threads.empty();
    }
    void WaitIdle()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        for (std::thread& t : threads)
            t.join();
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int Started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    platform::ServiceSet m_previous;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_started = 0;
    std::vector<std::thread> m_threads;
};

class RunPelmoscreenTest : public ::testing::Test {
protected:
    RunPelmoscreenTest()
    {
        SaverSetting = TSaverSetting{};
        SaverSetting.BackgroundColor = kBackground;
        SaverSetting.ImageSequence = 0;
        SaverSetting.EffectSpeed2 = 1;  // 10 frames of 1 ms
        SaverSetting.ImageInterval = 3;
        ProgramFolder = folder.Path();
        InstallFolder = folder.Path() + "install/";
        platform::Rng().Pin(1234);
        host.width = kW;
        host.height = kH;
        host.paintOnRepaint = true;
    }
    ~RunPelmoscreenTest() override
    {
        driver.reset();
        platform::Rng().Unpin();
        SaverSetting = TSaverSetting{};
    }

    // The sections keyed by picture file name, as the settings read them from ini.
    static void KeyedSections(const std::string& ini)
    {
        config::IniFile file;
        file.LoadFromBytes(ini);
        SaverSetting.Captions = SectionValues(file, "captions");
        SaverSetting.PictureEffects = SectionValues(file, "effects");
    }

    // A picture file of one colour in the program folder, added to the picture list.
    std::string AddPicture(const std::string& name, TColor c, int32_t w = kW, int32_t h = kH)
    {
        const std::string path = folder.Write(name, PngBytes(w, h, c));
        SaverSetting.PictureList.push_back(path);
        colours[path] = c;
        return path;
    }

    void Start(bool preview = false)
    {
        driver = std::make_unique<TRunPelmoscreen>(host, preview);
        host.control = driver->ShowControl.get();
        TPelmoscreen& c = *driver->ShowControl;
        c.Events().OnComplete = [this, &c](TCustomPelmoscreen& sender) {
            completions.push_back(platform.TickCount());
            driver->TransitionComplete(sender);
        };
        c.Events().OnProgress = [this](TCustomPelmoscreen& sender) {
            // The first frame that adds some of the new picture. (Every transition after
            // the first also renders a starting frame at 0, the old picture alone.)
            if (sender.Progress() == sender.Step())
                firstFrames.push_back(sender.ScreenBitmap());
        };
        auto tick = driver->PictureTimer->OnTimer;
        driver->PictureTimer->OnTimer = [this, tick] {
            ticks.push_back(platform.TickCount());
            tick();
        };
    }

    // Moves the clock to the next tick and serves the transition it starts to its end.
    void Tick()
    {
        ASSERT_TRUE(driver->PictureTimer->Enabled()) << "the show has halted";
        const size_t before = ticks.size();
        platform.Advance(driver->PictureTimer->Interval());
        ASSERT_EQ(ticks.size(), before + 1);
        TPelmoscreen& c = *driver->ShowControl;
        while (c.Running() || c.HasAnimateThread())
            ASSERT_TRUE(platform.ServeOne()) << "the worker stopped asking";
    }

    TColor Shown() const { return driver->ShowControl->ScreenBitmap().Pixel(kW / 2, kH / 2); }

    platform::testing::TestPlatform platform;
    FakeHost host;
    TempFolder folder;
    std::unique_ptr<TRunPelmoscreen> driver;
    std::map<std::string, TColor> colours;
    std::vector<uint32_t> ticks, completions;
    std::vector<Bitmap> firstFrames;
};

TEST_F(RunPelmoscreenTest, ConstructionAppliesDisplaySettingsAndArmsTheFirstTick)
{
    SaverSetting.ImageSize = 2;
    SaverSetting.CaptionPosition = 3;
    SaverSetting.CaptionX = 7;
    SaverSetting.CaptionY = 8;
    SaverSetting.CaptionFontName = "Serif";
    SaverSetting.CaptionFontSize = 14;
    SaverSetting.CaptionFontColor = RGB(9, 8, 7);
    SaverSetting.CaptionFontItalic = true;
    SaverSetting.CaptionFontStrikeout = true;
    SaverSetting.RandomPosition = true;
    SaverSetting.TransparentMode = true;
    SaverSetting.TransparentModeColor = RGB(4, 5, 6);
    Start();
    const TPelmoscreen& c = *driver->ShowControl;
    EXPECT_EQ(c.Color(), kBackground);
    EXPECT_EQ(c.Align(), alClient);
    EXPECT_EQ(c.Width(), kW);
    const TShowSettings& show = c.ShowSettings();
    EXPECT_FALSE(c.AutoSize() || c.Stretch() || c.StretchFine() || show.PadToClient);
    EXPECT_TRUE(c.Center());
    EXPECT_EQ(c.BgMode(), bmNone);
    EXPECT_EQ(show.ImageSize, TImageSize::ScaleToFit);
    EXPECT_EQ(show.CaptionPosition, TCaptionPosition::Bottom);
    EXPECT_EQ(show.CaptionX, 7);
    EXPECT_EQ(show.CaptionY, 8);
    platform::Font font;
    font.Name = "Serif";
    font.Size = 14;
    font.Color = RGB(9, 8, 7);
    font.Italic = true;
    font.StrikeOut = true;
    EXPECT_EQ(show.CaptionFont, font);
    EXPECT_TRUE(show.RandomPosition && show.TransparentMode);
    EXPECT_EQ(show.TransparentModeColor, RGB(4, 5, 6));
    EXPECT_EQ(driver->CurrentIndex(), -1);
    EXPECT_TRUE(driver->CurrentFile().empty());
    EXPECT_TRUE(driver->FirstTick());
    EXPECT_TRUE(driver->PictureTimer->Enabled());
    EXPECT_EQ(driver->PictureTimer->Interval(), 100u);
}

TEST_F(RunPelmoscreenTest, SpeedTable)
{
    struct Case {
        int32_t speed;
        uint16_t step, delay;
    } cases[] = {{1, 10, 1}, {2, 6, 20}, {3, 4, 30}, {4, 2, 30}, {5, 1, 30}, {0, 4, 30}, {6, 4, 30}, {-1, 4, 30}};
    for (const Case& k : cases) {
        SaverSetting.EffectSpeed2 = k.speed;
        Start();
        EXPECT_EQ(driver->ShowControl->Step(), k.step) << "EffectSpeed2 " << k.speed;
        EXPECT_EQ(driver->ShowControl->Delay(), k.delay) << "EffectSpeed2 " << k.speed;
    }
}

// Pictures that do not exist leave nothing to show, so only the order is exercised; the
// mended timer keeps the show moving.
TEST_F(RunPelmoscreenTest, ListOrderWrapsForEveryValueButRandom)
{
    SaverSetting.PictureList = {"/nonexistent/a.png", "/nonexistent/b.png", "/nonexistent/c.png"};
    for (uint8_t sequence : {0, 2, 7}) {
        SaverSetting.ImageSequence = sequence;
        Start();
        std::vector<int32_t> order;
        for (int i = 0; i < 7; ++i) {
            Tick();
            order.push_back(driver->CurrentIndex());
        }
        EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 0})) << "ImageSequence " << int(sequence);
        EXPECT_EQ(driver->CurrentFile(), "/nonexistent/a.png");
    }
}

TEST_F(RunPelmoscreenTest, RandomOrderNeverRepeatsAPictureAtOnceUnlessItIsTheOnlyOne)
{
    SaverSetting.ImageSequence = 1;
    SaverSetting.PictureList = {"/nonexistent/a.png", "/nonexistent/b.png"};
    Start();
    std::vector<int32_t> seen(2, 0);
    int32_t previous = -1;
    for (int i = 0; i < 60; ++i) {
        Tick();
        ASSERT_NE(driver->CurrentIndex(), previous);
        previous = driver->CurrentIndex();
        ++seen[static_cast<size_t>(previous)];
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{30, 30}));

    SaverSetting.PictureList = {"/nonexistent/a.png"};
    Start();
    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_EQ(driver->CurrentIndex(), 0);
    }
}

TEST(RandomPictureIndex, RedrawsAtMost300TimesAndKeepsTheLast)
{
    int draws = 0;
    auto same = [&](int32_t) { ++draws; return 1; };
    EXPECT_EQ(RandomPictureIndex(5, 1, same), 1);
    EXPECT_EQ(draws, 301);

    std::vector<int32_t> script = {1, 1, 3};
    draws = 0;
    EXPECT_EQ(RandomPictureIndex(5, 1, [&](int32_t) { return script[static_cast<size_t>(draws++)]; }), 3);
    EXPECT_EQ(draws, 3);

    draws = 0;
    EXPECT_EQ(RandomPictureIndex(1, 0, same), 1);
    EXPECT_EQ(draws, 1) << "a single picture is never redrawn";
}

TEST(DrawEffect, EveryMemberIsEquallyLikelyAndOnlyMembersOneTo150Count)
{
    platform::Rng().Pin(99);
    std::map<int, int> counts;
    const TEffectSet set = ParseEffectList("0,3,150,151,");
    for (int i = 0; i < 4000; ++i)
        ++counts[DrawEffect(set)];
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_NEAR(counts[3], 2000, 200);
    EXPECT_NEAR(counts[150], 2000, 200);

    // Nothing to draw from: the picture is shown without an effect instead of drawing forever.
    for (const char* list : {"", "0,", "151,", "0,151,"})
        EXPECT_EQ(DrawEffect(ParseEffectList(list)), 0) << list;
    platform::Rng().Unpin();
}

TEST_F(RunPelmoscreenTest, EffectsComeFromThePicturesOwnKeyElseFromUseEffects)
{
    // The "effects" key drops the brackets of the file name.
    AddPicture("a[1].png", RGB(200, 0, 0));
    AddPicture("b.png", RGB(0, 200, 0));
    AddPicture("c.png", RGB(0, 0, 200));
    KeyedSections("[effects]\nA1.PNG=7,\nc.png=0,151,\n");
    SaverSetting.UseEffects = ParseEffectList("12,");
    Start();
    Tick();
    EXPECT_EQ(driver->ShowControl->Style(), 7);
    EXPECT_EQ(Shown(), RGB(200, 0, 0));
    Tick();
    EXPECT_EQ(driver->ShowControl->Style(), 12);
    EXPECT_EQ(Shown(), RGB(0, 200, 0));
    // A set naming no effect: the picture comes at once and the show goes on.
    Tick();
    EXPECT_EQ(driver->ShowControl->Style(), 0);
    EXPECT_EQ(Shown(), RGB(0, 0, 200));
    EXPECT_TRUE(driver->PictureTimer->Enabled());
    Tick();
    EXPECT_EQ(driver->CurrentIndex(), 0);
}

TEST_F(RunPelmoscreenTest, CaptionKeyFormsAndWhenCaptionsAreHidden)
{
    AddPicture("a[1].png", RGB(200, 0, 0));
    AddPicture("b.x.png", RGB(0, 200, 0));
    AddPicture("c.png", RGB(0, 0, 200));
    AddPicture("d.png", RGB(9, 9, 9));
    // Captions are keyed by the whole file name, brackets and all; the key's presence counts.
    KeyedSections("[captions]\nA[1].png=First one\na1.png=wrong key\nc.png=\n");
    struct Case {
        uint8_t position;
        bool forceHide;
        bool preview;
        std::vector<std::string> expected;
    } cases[] = {
        {1, false, false, {"First one", "b.x", "", "d"}},
        {0, false, false, {"", "", "", ""}},
        {2, true, false, {"", "", "", ""}},
        {1, false, true, {"", "", "", ""}},
    };
    for (const Case& k : cases) {
        SaverSetting.CaptionPosition = k.position;
        SaverSetting.CaptionForceHide = k.forceHide;
        Start(k.preview);
        std::vector<std::string> captions;
        for (size_t i = 0; i < k.expected.size(); ++i) {
            Tick();
            captions.push_back(driver->ShowControl->CaptionText());
        }
        EXPECT_EQ(captions, k.expected) << "position " << int(k.position) << " preview " << k.preview;
    }
}

TEST_F(RunPelmoscreenTest, StillTimeCountsFromTheEndOfEachTransition)
{
    AddPicture("a.png", RGB(200, 0, 0));
    AddPicture("b.png", RGB(0, 200, 0));
    SaverSetting.EffectSpeed2 = 5;  // 100 frames of 30 ms: longer than the interval
    SaverSetting.UseEffects = ParseEffectList("1,");
    Start();
    for (int i = 0; i < 3; ++i)
        Tick();
    ASSERT_EQ(ticks.size(), 3u);
    ASSERT_EQ(completions.size(), 3u);
    EXPECT_EQ(ticks[0], 100u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(completions[i] - ticks[i], 2970u) << "a transition of 100 frames";
        if (i + 1 < ticks.size()) {
            EXPECT_EQ(ticks[i + 1], completions[i] + 3000) << "tick " << i + 1;
        }
    }
    EXPECT_EQ(driver->PictureTimer->Interval(), 3000u);
    EXPECT_EQ(Shown(), RGB(200, 0, 0));
}

TEST_F(RunPelmoscreenTest, APictureBeingReadLeavesTheShowFreeAndComesOnceRead)
{
    GatedBackground decoding;
    AddPicture("a.png", RGB(200, 0, 0));
    AddPicture("b.png", RGB(0, 200, 0));
    Start();
    // The first tick starts the read and returns without it (a tick that waited would
    // never return: the read is held until the gate opens).
    platform.Advance(100);
    EXPECT_EQ(decoding.Started(), 1);
    EXPECT_FALSE(driver->ShowControl->Running());
    EXPECT_TRUE(driver->PictureTimer->Enabled());
    EXPECT_EQ(driver->PictureTimer->Interval(), 20u) << "it looks again shortly";
    platform.Advance(200);
    EXPECT_EQ(decoding.Started(), 1) << "the same read, not another";
    EXPECT_EQ(driver->CurrentIndex(), -1) << "nothing shown yet";

    decoding.Open();
    decoding.WaitIdle();
    Tick();
    EXPECT_EQ(Shown(), RGB(200, 0, 0));
    // The next picture is read while this one stays still, and shown at its time.
    EXPECT_EQ(decoding.Started(), 2);
    decoding.WaitIdle();
    Tick();
    EXPECT_EQ(ticks.back(), completions[0] + 3000);
    EXPECT_EQ(Shown(), RGB(0, 200, 0));
}

TEST_F(RunPelmoscreenTest, AShowClosedWhileAPictureIsReadDoesNotWaitForIt)
{
    GatedBackground decoding;
    AddPicture("a.png", RGB(200, 0, 0));
    Start();
    platform.Advance(100);
    ASSERT_EQ(decoding.Started(), 1);
    // A key, a click or a signal closes the window: the driver goes while the read is held.
    driver.reset();
    decoding.Open();
    decoding.WaitIdle();
}

TEST_F(RunPelmoscreenTest, IntervalZeroStopsAfterTheFirstTransition)
{
    AddPicture("a.png", RGB(200, 0, 0));
    AddPicture("b.png", RGB(0, 200, 0));
    SaverSetting.ImageInterval = 0;
    Start();
    Tick();
    platform.Advance(60000);
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_EQ(Shown(), RGB(200, 0, 0));
}

// ImageInterval was multiplied into 32 bits: 4294968 s gave a 0.7 s still time and
// -2147483648 gave none at all.
TEST_F(RunPelmoscreenTest, StillTimeIsSoundForEveryInterval)
{
    struct Case {
        int32_t seconds;
        uint32_t ms;
    } const cases[] = {
        {1, 1000},
        {3, 3000},
        {1000, 1000000},
        {86400, 86400000},
        {2147483, 2147483000},       // the longest a timer period holds
        {2147484, 2147483000},
        {4294968, 2147483000},
        {INT32_MAX, 2147483000},
        {-1, 3000},                  // no still time: the default
        {INT32_MIN, 3000},
    };
    AddPicture("a.png", RGB(200, 0, 0));
    AddPicture("b.png", RGB(0, 200, 0));
    for (const Case& c : cases) {
        SaverSetting.ImageInterval = c.seconds;
        driver.reset();
        Start();
        Tick();
        EXPECT_EQ(driver->PictureTimer->Interval(), c.ms) << c.seconds;
    }
}

TEST_F(RunPelmoscreenTest, SplashComesOnceOnAClearedScreenThenThePictures)
{
    AddPicture("a.png", RGB(200, 0, 0));
    AddPicture("b.png", RGB(0, 200, 0));
    SaverSetting.ShowSplash = true;
    SaverSetting.SplashImage = folder.Write("splash.png", PngBytes(kW, kH, RGB(0, 0, 250)));
    SaverSetting.UseEffects = ParseEffectList("5,");
    Start();
    Tick();
    EXPECT_EQ(driver->ShowControl->Style(), 0);
    EXPECT_EQ(Shown(), RGB(0, 0, 250));
    EXPECT_EQ(driver->CurrentIndex(), -1);
    EXPECT_TRUE(driver->CurrentFile().empty());
    EXPECT_FALSE(driver->FirstTick());
    std::vector<TColor> shown;
    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_EQ(driver->ShowControl->Style(), 5);
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<TColor>{RGB(200, 0, 0), RGB(0, 200, 0), RGB(200, 0, 0)}));
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[1], completions[0] + 3000) << "the splash stays ImageInterval seconds";
}

TEST_F(RunPelmoscreenTest, SplashThatCannotBeFoundIsSkipped)
{
    AddPicture("a.png", RGB(200, 0, 0));
    SaverSetting.ShowSplash = true;
    SaverSetting.SplashImage = folder.Path() + "missing.png";
    Start();
    Tick();
    EXPECT_EQ(driver->CurrentIndex(), 0);
    EXPECT_EQ(Shown(), RGB(200, 0, 0));
}

TEST_F(RunPelmoscreenTest, ClearOldImageStartsEveryTransitionFromTheBackground)
{
    AddPicture("a.png", RGB(200, 0, 0));
    AddPicture("b.png", RGB(0, 200, 0));
    SaverSetting.UseEffects = ParseEffectList("1,");
    auto backgroundPixels = [](const Bitmap& frame) {
        int n = 0;
        for (int32_t y = 0; y < frame.Height(); ++y)
            for (int32_t x = 0; x < frame.Width(); ++x)
                n += frame.Pixel(x, y) == kBackground;
        return n;
    };
    for (bool clear : {false, true}) {
        SaverSetting.ClearOldImage = clear;
        firstFrames.clear();
        Start();
        Tick();
        Tick();
        ASSERT_EQ(firstFrames.size(), 2u);
        // The second transition starts over the first picture, or over the background.
        EXPECT_EQ(backgroundPixels(firstFrames[1]) > 0, clear) << "ClearOldImage " << clear;
        EXPECT_EQ(Shown(), RGB(0, 200, 0));
    }
}

TEST_F(RunPelmoscreenTest, BackgroundPictureInTheShowButNeverInThePreview)
{
    AddPicture("small.png", RGB(200, 0, 0), 16, 16);
    SaverSetting.Back_Mode_UseColor = false;
    SaverSetting.Back_Image_Filename = folder.Write("back.png", PngBytes(8, 8, RGB(0, 90, 0)));
    struct Case {
        bool preview, tiled;
        TBackKind backKind;
        bool padded;
    } cases[] = {{false, true, TBackKind::Tiled, false},
                 {false, false, TBackKind::Stretched, false},
                 {true, true, TBackKind::Colour, true}};
    for (const Case& k : cases) {
        SaverSetting.Back_Image_UseTiled = k.tiled;
        Start(k.preview);
        const TPelmoscreen& c = *driver->ShowControl;
        EXPECT_EQ(c.ShowSettings().BackKind, k.backKind);
        EXPECT_EQ(c.ShowSettings().PadToClient, k.padded);
        Tick();
        // Around the small picture: the background picture, or the colour in the preview.
        const TColor around = c.ScreenBitmap().Pixel(0, 0);
        EXPECT_EQ(around, k.preview ? kBackground : RGB(0, 90, 0)) << "preview " << k.preview;
        if (k.preview) {
            // Padding covers the control with a margin: 3 pixels more than the client.
            EXPECT_EQ(c.ScreenBitmap().Width(), kW + 3) << "the preview pads every picture to the control";
        }
    }
}

TEST_F(RunPelmoscreenTest, BackgroundPictureThatCannotBeReadLeavesTheColour)
{
    SaverSetting.Back_Mode_UseColor = false;
    SaverSetting.Back_Image_Filename = folder.Write("back.png", "not a picture");
    Start();
    EXPECT_EQ(driver->ShowControl->ShowSettings().BackKind, TBackKind::Colour);
}

TEST_F(RunPelmoscreenTest, AnUnreadableFirstPictureDoesNotHaltTheShow)
{
    SaverSetting.PictureList.push_back(folder.Write("broken.png", "not a picture"));
    AddPicture("b.png", RGB(0, 200, 0));
    Start();
    Tick();
    EXPECT_FALSE(driver->ShowControl->Running());
    EXPECT_TRUE(driver->PictureTimer->Enabled()) << "no transition started, yet the show moves on";
    EXPECT_EQ(driver->PictureTimer->Interval(), 3000u);
    Tick();
    EXPECT_EQ(driver->CurrentIndex(), 1);
    EXPECT_EQ(Shown(), RGB(0, 200, 0));
    // Back at the broken one: the previous picture is shown again, and the show goes on.
    Tick();
    EXPECT_EQ(Shown(), RGB(0, 200, 0));
    EXPECT_EQ(completions.size(), 2u);
    EXPECT_TRUE(driver->PictureTimer->Enabled());
}

TEST_F(RunPelmoscreenTest, EmptyListHaltsWithoutShowingEvenTheSplash)
{
    SaverSetting.ShowSplash = true;
    SaverSetting.SplashImage = folder.Write("splash.png", PngBytes(kW, kH, RGB(0, 0, 250)));
    Start();
    Tick();
    EXPECT_FALSE(driver->PictureTimer->Enabled());
    EXPECT_TRUE(driver->FirstTick());
    EXPECT_TRUE(completions.empty());
    platform.Advance(60000);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(RunPelmoscreenTest, EncryptedPicturesAreDecodedFromMemory)
{
    std::string a = PngBytes(kW, kH, RGB(200, 0, 0));
    for (char& ch : a)
        ch = static_cast<char>(~ch);
    SaverSetting.PictureList.push_back(folder.Write("a.png", a));
    AddPicture("plain.png", RGB(0, 200, 0));  // not encrypted: unreadable when ImageEncrypt is on
    SaverSetting.ImageEncrypt = true;
    const auto before = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
    Start();
    Tick();
    EXPECT_EQ(Shown(), RGB(200, 0, 0));
    Tick();
    EXPECT_EQ(Shown(), RGB(200, 0, 0)) << "the undecodable picture leaves the previous one";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), before)
        << "no temporary copy was written";
}

// With Motion on, the picture moves between ticks on the motion timer, never sooner than the
// window's refresh, and a pinned seed moves it the same way again; the splash stands still,
// and without the key nothing moves.
TEST_F(RunPelmoscreenTest, MotionMovesThePictureBetweenTicks)
{
    Bitmap ramps(kW, kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ramps.SetPixel(x, y, RGB(3 * x, 5 * y, (x / 4 + y / 4) % 2 ? 250 : 0));
    const std::vector<uint8_t> png = imaging::EncodePng(ramps);
    SaverSetting.PictureList.push_back(folder.Write("ramps.png", std::string(png.begin(), png.end())));
    SaverSetting.ShowSplash = true;
    SaverSetting.SplashImage = SaverSetting.PictureList.back();
    struct Run {
        std::vector<Bitmap> frames;  // each frame drawn while the picture stands
        std::vector<uint32_t> intervals;
    };
    // The show's first picture (the splash) and then the second, each watched for 2 of its 3
    // seconds; the next tick comes at the end of the still time.
    const auto run = [&](bool motion) {
        SaverSetting.Motion = motion;
        platform::Rng().Pin(4321);
        Start();
        Run splash, photo;
        for (Run* r : {&splash, &photo}) {
            Tick();
            for (uint32_t t = 0; t < 2000; t += 4) {
                const Bitmap before = driver->ShowControl->ScreenBitmap();
                platform.Advance(4);
                if (!(driver->ShowControl->ScreenBitmap() == before))
                    r->frames.push_back(driver->ShowControl->ScreenBitmap());
                if (driver->MotionTimer->Enabled())
                    r->intervals.push_back(driver->MotionTimer->Interval());
            }
        }
        EXPECT_TRUE(splash.frames.empty()) << "the splash moved";
        return photo;
    };
    const Run still = run(false);
    EXPECT_TRUE(still.frames.empty());
    EXPECT_TRUE(still.intervals.empty());
    const Run first = run(true), again = run(true);
    ASSERT_GT(first.frames.size(), 10u);
    for (uint32_t interval : first.intervals)
        ASSERT_GE(interval, 16u);  // the host does not know its refresh: 60 Hz
    EXPECT_EQ(first.frames, again.frames);
    EXPECT_EQ(driver->ShowControl->PaintBuffer(), first.frames.back());
}

}  // namespace
