// Which pictures a show takes, and when: the order with a starting place and a look ahead
// (PictureSequence), the shows of several monitors each on its own share of the list, and
// two portraits taken together. Drivers are stepped on the virtual clock, as in
// run_pelmoscreen_tests.cpp.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "imaging/png_encoder.h"
#include "platform/random.h"
#include "platform/testing/test_platform.h"
#include "screens/picture_sequence.h"
#include "screens/run_pelmoscreen.h"
#include "tests/config/temp_folder.h"
#include "tests/transitions/fake_host.h"

namespace {

constexpr int32_t kW = 64, kH = 48;
constexpr TColor kBackground = RGB(1, 2, 3);

// Draws that count up from 0, so a random order is known in advance.
struct CountingDraw {
    int32_t next = 0;
    int32_t operator()(int32_t n) { return next++ % n; }
};

TEST(PictureSequence, StartsAtItsShareAndLooksAheadWithoutChangingTheOrder)
{
    struct Case {
        const char* what;
        bool random;
        ShowPlace place;
        bool peek;  // look ahead before every pick
        std::vector<int32_t> order;
    } cases[] = {
        {"one show in order", false, {}, false, {0, 1, 2, 3, 4, 0}},
        {"the second of two", false, {1, 2, {}, {}}, false, {2, 3, 4, 0, 1, 2}},
        {"the third of three", false, {2, 3, {}, {}}, false, {3, 4, 0, 1, 2, 3}},
        {"looking ahead keeps the order", false, {1, 2, {}, {}}, true, {2, 3, 4, 0, 1, 2}},
        {"random: a repeat is drawn again", true, {}, false, {0, 1, 2, 3, 4, 0}},
        {"random looking ahead gives the same picks", true, {}, true, {0, 1, 2, 3, 4, 0}},
        {"random avoids the others' pictures", true, {0, 2, [](int32_t i) { return i == 1 || i == 3; }, {}}, false,
         {0, 2, 4, 0, 2, 4}},
    };
    for (const Case& c : cases) {
        PictureSequence sequence(c.random, c.place);
        CountingDraw draw;
        std::vector<int32_t> order;
        for (size_t i = 0; i < c.order.size(); ++i) {
            if (c.peek) {
                EXPECT_EQ(sequence.Peek(5, std::ref(draw)), sequence.Peek(5, std::ref(draw))) << c.what;
            }
            order.push_back(sequence.Next(5, std::ref(draw)));
            EXPECT_EQ(sequence.Current(), order.back()) << c.what;
        }
        EXPECT_EQ(order, c.order) << c.what;
    }
    PictureSequence none(false, {});
    EXPECT_EQ(none.Next(0, CountingDraw{}), -1);
}

TEST(PictureSequence, StartIndexSharesTheListEqually)
{
    const struct {
        int32_t index, count, pictures, start;
    } cases[] = {{0, 1, 10, 0}, {0, 3, 10, 0}, {1, 3, 10, 3}, {2, 3, 10, 6}, {1, 2, 1, 0}, {1, 2, 0, 0},
                 {3, 2, 10, 5}, {-1, 2, 10, 0}, {1, 4, 3, 0}, {3, 4, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(StartIndex(ShowPlace{c.index, c.count, {}, {}}, c.pictures), c.start)
            << c.index << " of " << c.count << ", " << c.pictures << " pictures";
}

// The random pick avoids the current picture and the others', but a list with nothing left
// to pick ends its redraws: it then takes a picture another monitor shows but is not about
// to show, or keeps the last draw when there is none.
TEST(RandomPictureIndex, AvoidsWhatOtherMonitorsShowWithinTheRedrawBound)
{
    int draws = 0;
    auto counting = [&](int32_t n) { return draws++ % n; };
    EXPECT_EQ(RandomPictureIndex(4, 0, counting, [](int32_t i) { return i == 1 || i == 2; }), 3);
    auto always = [](int32_t) { return true; };
    const struct {
        const char* what;
        int32_t count, current;
        std::function<bool(int32_t)> coming;
        int32_t pick;
    } cases[] = {
        {"no coming given: the last draw", 3, 0, {}, 300 % 3},
        {"none coming: the last draw", 3, 1, [](int32_t) { return false; }, 300 % 3},
        {"the last draw is current: the next round the list", 3, 0, [](int32_t) { return false; }, 1},
        {"one coming elsewhere: the one left", 2, 0, [](int32_t i) { return i == 0; }, 1},
        {"the other coming elsewhere: the last draw", 2, 1, [](int32_t i) { return i == 0; }, 0},
        {"all coming: the last draw", 3, 1, always, 300 % 3},
    };
    for (const auto& c : cases) {
        draws = 0;
        EXPECT_EQ(RandomPictureIndex(c.count, c.current, counting, always, c.coming), c.pick) << c.what;
        EXPECT_EQ(draws, 301) << c.what;
    }
}

class ShowSequenceTest : public ::testing::Test {
protected:
    ShowSequenceTest()
    {
        SaverSetting = TSaverSetting{};
        SaverSetting.BackgroundColor = kBackground;
        SaverSetting.ImageSequence = 0;
        SaverSetting.EffectSpeed2 = 1;
        SaverSetting.ImageInterval = 3;
        SaverSetting.CaptionForceHide = true;
        ProgramFolder = folder.Path();
        InstallFolder = folder.Path() + "install/";
        platform::Rng().Pin(1234);
    }
    ~ShowSequenceTest() override
    {
        monitors.clear();
        platform::Rng().Unpin();
        SaverSetting = TSaverSetting{};
    }

    std::string AddPicture(const std::string& name, TColor c, int32_t w, int32_t h)
    {
        Bitmap b(w, h);
        b.Fill(c);
        const std::vector<uint8_t> bytes = imaging::EncodePng(b);
        const std::string path = folder.Write(name, std::string(bytes.begin(), bytes.end()));
        SaverSetting.PictureList.push_back(path);
        return path;
    }

    // count shows, as the full-screen window makes them: each avoids what the others show.
    void Start(int32_t count)
    {
        monitors.clear();
        for (int32_t k = 0; k < count; ++k) {
            Monitor& m = monitors.emplace_back();
            m.host.width = kW;
            m.host.height = kH;
            m.host.paintOnRepaint = true;
            const auto elsewhere = [this, k](int32_t picture, bool comingOnly) {
                for (int32_t other = 0; other < static_cast<int32_t>(monitors.size()); ++other) {
                    const auto& d = monitors[static_cast<size_t>(other)].driver;
                    if (other != k && d && (comingOnly ? d->Coming(picture) : d->Shows(picture)))
                        return true;
                }
                return false;
            };
            ShowPlace place{k, count, [elsewhere](int32_t picture) { return elsewhere(picture, false); },
                            [elsewhere](int32_t picture) { return elsewhere(picture, true); }};
            m.driver = std::make_unique<TRunPelmoscreen>(m.host, false, std::move(place));
            m.host.control = m.driver->ShowControl.get();
        }
    }

    // Moves the clock to the next ticks (every show's, as they come together) and serves
    // the transitions they start to their ends.
    void Tick()
    {
        platform.Advance(monitors.front().driver->PictureTimer->Interval());
        for (bool running = true; running;) {
            running = false;
            for (Monitor& m : monitors)
                running = running || m.driver->ShowControl->Running() || m.driver->ShowControl->HasAnimateThread();
            if (running) {
                ASSERT_TRUE(platform.ServeOne()) << "a worker stopped asking";
            }
        }
    }

    // The picture each show shows now.
    std::vector<int32_t> Current() const
    {
        std::vector<int32_t> shown;
        for (const Monitor& m : monitors)
            shown.push_back(m.driver->CurrentIndex());
        return shown;
    }

    struct Monitor {
        FakeHost host;
        std::unique_ptr<TRunPelmoscreen> driver;
    };
    platform::testing::TestPlatform platform;
    TempFolder folder;
    std::deque<Monitor> monitors;
};

TEST_F(ShowSequenceTest, EachMonitorStartsAtItsShareOfTheListAndGoesOnInOrder)
{
    SaverSetting.PictureList = {"/nonexistent/0.png", "/nonexistent/1.png", "/nonexistent/2.png",
                                "/nonexistent/3.png", "/nonexistent/4.png", "/nonexistent/5.png"};
    for (const uint8_t sequence : {0, 2}) {
        SaverSetting.ImageSequence = sequence;
        Start(3);
        std::vector<std::vector<int32_t>> shown;
        for (int i = 0; i < 3; ++i) {
            Tick();
            shown.push_back(Current());
        }
        EXPECT_EQ(shown, (std::vector<std::vector<int32_t>>{{0, 2, 4}, {1, 3, 5}, {2, 4, 0}}))
            << "ImageSequence " << int(sequence);
    }
}

// Also with no more pictures than monitors, where every picture is shown or about to be
// when a show picks: the two shows then swap theirs.
TEST_F(ShowSequenceTest, RandomMonitorsNeverShowOnePictureTogetherAndASeedRepeatsThem)
{
    SaverSetting.ImageSequence = 1;
    for (const int32_t pictures : {3, 2}) {
        SaverSetting.PictureList.clear();
        for (int32_t p = 0; p < pictures; ++p)
            SaverSetting.PictureList.push_back("/nonexistent/" + std::to_string(p) + ".png");
        std::vector<std::vector<int32_t>> runs[2];
        for (auto& run : runs) {
            platform::Rng().Pin(99);
            Start(2);
            for (int i = 0; i < 40; ++i) {
                Tick();
                run.push_back(Current());
                ASSERT_NE(run.back()[0], run.back()[1]) << pictures << " pictures, tick " << i;
                if (i > 0) {
                    EXPECT_NE(run[i][0], run[i - 1][0]) << pictures << " pictures, tick " << i;
                    EXPECT_NE(run[i][1], run[i - 1][1]) << pictures << " pictures, tick " << i;
                }
            }
        }
        EXPECT_EQ(runs[0], runs[1]) << pictures << " pictures";
    }
}

// Portraits a, b, d pair when they come one after the other; c is a landscape, so b after
// d's pair stays alone, and the order goes on after the picture a pair took.
TEST_F(ShowSequenceTest, TwoPortraitsThatFitShowTogetherAndTheSecondIsTaken)
{
    constexpr TColor kRed = RGB(200, 0, 0), kGreen = RGB(0, 200, 0), kBlue = RGB(0, 0, 200), kYellow = RGB(200, 200, 0);
    AddPicture("a.png", kRed, 12, 24);
    AddPicture("b.png", kGreen, 12, 24);
    AddPicture("c.png", kBlue, 40, 30);
    AddPicture("d.png", kYellow, 12, 24);
    SaverSetting.PairPortraits = true;
    SaverSetting.CaptionForceHide = false;
    SaverSetting.CaptionPosition = 3;
    config::IniFile ini;
    ini.LoadFromBytes("[captions]\na.png=Left\nb.png=Right\n");
    SaverSetting.Captions = SectionValues(ini, "captions");
    Start(1);
    const TRunPelmoscreen& driver = *monitors.front().driver;

    // Each portrait at the screen's height, 24 wide, the gap of 2 between: 50 wide, centred.
    const struct {
        int32_t current, paired;
        TColor left, right;  // at x 19 and 45; the gap at 31 and 32
        const char* caption;  // a picture without a line in [captions] gives its file name
    } expected[] = {{0, 1, kRed, kGreen, "Left   |   Right"},
                    {2, -1, kBlue, kBlue, "c"},
                    {3, 0, kYellow, kRed, "d   |   Left"},
                    {1, -1, kBackground, kBackground, "Right"},
                    {2, -1, kBlue, kBlue, "c"}};
    for (const auto& e : expected) {
        Tick();
        const std::string at = "picture " + std::to_string(e.current);
        EXPECT_EQ(driver.CurrentIndex(), e.current) << at;
        EXPECT_EQ(driver.PairedIndex(), e.paired) << at;
        EXPECT_EQ(driver.ShowControl->CaptionText(), e.caption) << at;
        const Bitmap& screen = driver.ShowControl->ScreenBitmap();
        EXPECT_EQ(screen.Pixel(19, 10), e.left) << at;
        EXPECT_EQ(screen.Pixel(45, 10), e.right) << at;
        if (e.paired >= 0) {
            EXPECT_EQ(screen.Pixel(31, 10), kBackground) << at;
            EXPECT_EQ(screen.Pixel(32, 10), kBackground) << at;
            EXPECT_EQ(screen.Pixel(6, 10), kBackground) << at;
            EXPECT_EQ(screen.Pixel(57, 10), kBackground) << at;
        }
    }
    EXPECT_EQ(driver.PairedFile(), "");
}

// Off when absent: the same portraits show one at a time.
TEST_F(ShowSequenceTest, WithoutTheKeyPortraitsShowAlone)
{
    AddPicture("a.png", RGB(200, 0, 0), 12, 24);
    AddPicture("b.png", RGB(0, 200, 0), 12, 24);
    Start(1);
    for (const int32_t index : {0, 1, 0}) {
        Tick();
        EXPECT_EQ(monitors.front().driver->CurrentIndex(), index);
        EXPECT_EQ(monitors.front().driver->PairedIndex(), -1);
        EXPECT_EQ(monitors.front().driver->ShowControl->Preparer().PictureRect(), (TRect{0, 0, 12, 24}));
    }
}

}  // namespace
