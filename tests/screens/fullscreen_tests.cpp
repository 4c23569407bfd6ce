// The full-screen show's rules without a display: the exit conditions, the monitor layout,
// the password check and the xscreensaver window id; and the window itself on Qt's
// offscreen platform, fed input through the platform as the window system would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/run_mode.h"
#include "config/settings.h"
#include "imaging/png_encoder.h"
#include "platform/qt/qt_services.h"
#include "platform/testing/test_platform.h"
#include "screens/fullscreen_cursor.h"
#include "screens/fullscreen_exit.h"
#include "screens/fullscreen_form.h"
#include "screens/fullscreen_password.h"
#include "screens/multiscreen_form.h"
#include "screens/multiscreen_layout.h"
#include "screens/xscreensaver_window.h"
#include "tests/config/temp_folder.h"

namespace {

using enum SaverInput;
using enum ExitVerdict;

// Argument order matches the ExitConditions fields: mouse move, mouse press, keyboard, cursor
// shown, Escape only.
ExitConditions Conditions(bool move, bool press, bool keyboard, bool cursor, bool escOnly)
{
    return ExitConditions{move, press, keyboard, cursor, escOnly};
}

// The table shows that a key ends the show even when no condition is set, unless only Escape may
// end it. With the cursor shown or Escape-only, the mouse never ends it. With press set, the left
// and right buttons end it as TryExitHandled, while the middle button and wheel pass.
TEST(DecideExit, FollowsTheTableOfExitConditions)
{
    struct Case {
        const char* what;
        ExitConditions conditions;
        SaverInput input;
        ExitVerdict verdict;
    } cases[] = {
        {"keyboard: a key", Conditions(false, false, true, false, false), KeyDown, TryExit},
        {"keyboard: Escape", Conditions(false, false, true, false, false), EscapeKeyDown, TryExit},
        {"keyboard off, mouse on: a key passes", Conditions(true, true, false, false, false), KeyDown, Pass},
        {"no condition at all: a key still ends", Conditions(false, false, false, false, false), KeyDown, TryExit},
        {"no condition at all: the mouse does not", Conditions(false, false, false, false, false), LeftButtonDown, Pass},
        {"no condition at all: moves pass", Conditions(false, false, false, false, false), MouseMove, Pass},
        {"cursor shown: any key ends", Conditions(false, false, false, true, false), KeyDown, TryExit},
        {"cursor shown: clicks pass", Conditions(true, true, false, true, false), LeftButtonDown, Pass},
        {"cursor shown: moves pass", Conditions(true, true, false, true, false), MouseMove, Pass},
        {"Escape only: Escape ends", Conditions(true, true, true, false, true), EscapeKeyDown, TryExit},
        {"Escape only: other keys pass", Conditions(true, true, true, false, true), KeyDown, Pass},
        {"Escape only: clicks pass", Conditions(true, true, true, false, true), RightButtonDown, Pass},
        {"Escape only: moves pass", Conditions(true, true, true, false, true), MouseMove, Pass},
        {"press: the left button ends, eaten", Conditions(false, true, false, false, false), LeftButtonDown, TryExitHandled},
        {"press: the right button ends, eaten", Conditions(false, true, false, false, false), RightButtonDown, TryExitHandled},
        {"press: the middle button and the wheel never", Conditions(false, true, false, false, false), OtherButtonDown, Pass},
        {"press off: buttons pass", Conditions(true, false, true, false, false), LeftButtonDown, Pass},
    };
    for (const Case& c : cases) {
        // A tolerance of 0 means any move that counts gives TryExit at once. That keeps the move
        // cases from passing merely by spending tolerance.
        int32_t tolerance = 0;  // spent: a move that counts asks to end at once
        EXPECT_EQ(DecideExit(c.conditions, c.input, tolerance), c.verdict) << c.what;
    }
}

// Each counted move takes one from the tolerance while passing. 20 moves bring 20 down to 0, and
// the 21st, with nothing left, gives TryExit.
TEST(DecideExit, TwentyMovesAreToleratedAndTheTwentyFirstEnds)
{
    const ExitConditions move = Conditions(true, false, false, false, false);
    int32_t tolerance = 20;
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(DecideExit(move, MouseMove, tolerance), Pass) << "move " << i;
    EXPECT_EQ(tolerance, 0);
    EXPECT_EQ(DecideExit(move, MouseMove, tolerance), TryExit);
    // Moves that do not count leave the tolerance alone.
    tolerance = 20;
    // With the cursor shown, moves do not count, so the tolerance stays at 20.
    DecideExit(Conditions(true, false, false, true, false), MouseMove, tolerance);
    EXPECT_EQ(tolerance, 20);
}

// MonitorInfo reads as left, top, width, height, while TRect reads as left, top, right, bottom.
// For example, the 1280-wide monitor at 1024 becomes the cover TRect{1024, 0, 2304, 1024}.
TEST(ChooseShowLayout, PrimaryWithCoversOrOneSpanFromThePrimary)
{
    const MonitorInfo primary{0, 0, 1024, 768}, right{1024, 0, 1280, 1024}, left{-800, 0, 800, 600};
    const std::vector<MonitorInfo> one{primary}, two{primary, right}, leftOfPrimary{primary, left};

    ShowLayout l = ChooseShowLayout(one, false);
    EXPECT_EQ(l.Window, (TRect{0, 0, 1024, 768}));
    EXPECT_TRUE(l.Covers.empty());

    l = ChooseShowLayout(two, true);
    EXPECT_EQ(l.Window, (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(l.Covers, (std::vector<TRect>{TRect{1024, 0, 2304, 1024}}));

    l = ChooseShowLayout(two, false);
    // Without covers the window spans from the primary's left: 1024 + 1280 = 2304 wide, at the
    // primary's 768 high.
    EXPECT_EQ(l.Window, (TRect{0, 0, 2304, 768})) << "as wide as both, as high as the primary";
    EXPECT_TRUE(l.Covers.empty());

    l = ChooseShowLayout(leftOfPrimary, false);
    // The monitor at -800 still adds its 800 to the width (1024 + 800 = 1824), but the span starts
    // at 0, so that monitor itself stays uncovered.
    EXPECT_EQ(l.Window, (TRect{0, 0, 1824, 768})) << "a monitor left of the primary stays uncovered";

    EXPECT_EQ(TotalMonitorWidth(two), 2304);
    // With no monitors the window is an empty rect, whether or not covers are asked for.
    EXPECT_EQ(ChooseShowLayout({}, true).Window, TRect{});
}

// EveryMonitor: the primary's window and a show of its own on each other monitor, whatever
// ImageSameMonitor says; one monitor stays one window.
TEST(ChooseShowLayout, EveryMonitorGivesEachOtherMonitorItsOwnShow)
{
    const MonitorInfo primary{0, 0, 1024, 768}, right{1024, 0, 1280, 1024}, left{-800, 0, 800, 600};
    for (const bool same : {false, true}) {
        // The third argument turns on EveryMonitor. Shows lists the non-primary monitors in input
        // order, so the left one at -800 comes out as TRect{-800, 0, 0, 600}. Covers stays empty
        // either way.
        const ShowLayout l = ChooseShowLayout({primary, right, left}, same, true);
        EXPECT_EQ(l.Window, (TRect{0, 0, 1024, 768})) << same;
        EXPECT_TRUE(l.Covers.empty()) << same;
        EXPECT_EQ(l.Shows, (std::vector<TRect>{TRect{1024, 0, 2304, 1024}, TRect{-800, 0, 0, 600}})) << same;
    }
    const ShowLayout one = ChooseShowLayout({primary}, false, true);
    EXPECT_TRUE(one.Shows.empty() && one.Covers.empty());
}

// Which monitor an xscreensaver window lies on, by its middle.
TEST(MonitorAt, TheMonitorHoldingThePointElseTheNearest)
{
    // Right and bottom edges are exclusive: (1023, 767) lies on the primary and (1024, 0) on the
    // second monitor. Points on no monitor go to the nearest one: (3000, 500) goes to the second,
    // (500, 900), below the primary, goes to the primary, and (-900, 700) goes to the left
    // monitor.
    const std::vector<MonitorInfo> monitors{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}, {-800, 0, 800, 600}};
    const struct {
        int32_t x, y, index;
    } cases[] = {{512, 384, 0},  {1023, 767, 0}, {1024, 0, 1}, {1664, 512, 1}, {-400, 300, 2},
                 {-1, 0, 2},     {3000, 500, 1}, {500, 900, 0}, {-900, 700, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(MonitorAt(monitors, c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(MonitorAt({}, 0, 0), -1);
}

// Accepted forms are 0x or 0X hex, $ hex and plain decimal. A sign, stray characters, a bare
// prefix or an empty string give 0. So do values past the accepted range, such as 0x20000000.
TEST(ParseWindowId, DecimalOrHexWindowIdsOnly)
{
    struct Case {
        const char* text;
        uint64_t id;
    } cases[] = {
        {"0x1a00007", 0x1a00007}, {"0X2E", 0x2e}, {"4194310", 4194310}, {"", 0},        {"abc", 0},
        {"-5", 0},                {"0x", 0},      {"12z", 0},           {"0", 0},       {"0x20000000", 0},
        {"$1a00007", 0x1a00007},  {"0xffffffff", 0},  // the settings' "$" hex; all 32 bits make -1, no window
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWindowId(c.text), c.id) << '"' << c.text << '"';
}

// The Qt side: one application for the whole test program, on the offscreen platform.
class QtTest : public ::testing::Test {
protected:
    // Only one QApplication may exist, so it is made only if none is there yet. argc and argv are
    // static because QApplication keeps references to them for its lifetime.
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "fullscreen_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

class VerifySaverPasswordTest : public QtTest {
protected:
    // The preview case at the end sets HostWindow. Resetting it keeps later tests from running as
    // a preview.
    ~VerifySaverPasswordTest() override { HostWindow = 0; }
    platform::testing::TestPlatform platform;
};

TEST_F(VerifySaverPasswordTest, AsksOnlyWhenProtectedAndEveryFailureLetsTheSaverEnd)
{
    struct Case {
        const char* registryValue;  // nullptr: no such value
        bool answer;                // the system's check
        bool mayEnd;
        int asked;
    } cases[] = {
        {nullptr, false, true, 0}, {"0", false, true, 0}, {"text", false, true, 0},
        {"1", false, false, 1},    {"1", true, true, 1},  {"0x1", false, false, 1},
    };
    for (const Case& c : cases) {
        // Each case builds its own TestPlatform, so its registry value, its answer and its call
        // count start fresh.
        platform::testing::TestPlatform fresh;
        if (c.registryValue)
            fresh.SetRegistry("Control Panel\\desktop", "ScreenSaveUsePassword", c.registryValue);
        fresh.verifyPasswordResult = c.answer;
        // The cursor is shown for the password question. Taking the count first lets the check
        // below prove that it is hidden again.
        const int32_t cursor = SaverCursorCount();
        EXPECT_EQ(VerifySaverPassword(7, true), c.mayEnd) << (c.registryValue ? c.registryValue : "absent");
        EXPECT_EQ(fresh.verifyPasswordCalls, c.asked);
        EXPECT_EQ(SaverCursorCount(), cursor) << "the cursor shown for the question is hidden again";
    }
    // A preview never ends through the check.
    HostWindow = 42;
    EXPECT_FALSE(VerifySaverPassword(7, true));
}

class FullscreenFormTest : public QtTest {
protected:
    FullscreenFormTest()
    {
        // Each test starts from default settings with no pictures and no music. Tests that need
        // either set them after this.
        platform::qt::InstallQtServices();
        SaverSetting = TSaverSetting{};
        SaverSetting.PictureList.clear();
        SaverSetting.PlayMusic = false;
    }
    ~FullscreenFormTest() override { SaverSetting = TSaverSetting{}; }

    std::unique_ptr<TFullscreenForm> Show()
    {
        auto form = std::make_unique<TFullscreenForm>();
        form->show();
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
};

TEST_F(FullscreenFormTest, EachMouseMoveCountsOnceAndTheTwentyFirstEndsTheShow)
{
    SaverSetting.MouseMove = true;
    SaverSetting.MousePress = false;
    SaverSetting.KeyboardPress = false;
    auto form = Show();
    QWindow* window = form->windowHandle();
    // The cursor is hidden while the show runs.
    EXPECT_LT(SaverCursorCount(), 0);
    // Each move goes to a new point, so every one reaches the window as a move and counts once.
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(window, QPoint(10 + i, 10 + i % 3));
    // The tolerance is shared by the window and DecideExit. Twenty counted moves leave it at
    // exactly 0, so the next move closes the window.
    EXPECT_EQ(MouseMoveTolerance, 0);
    EXPECT_TRUE(form->isVisible()) << "twenty moves are tolerated";
    QTest::mouseMove(window, QPoint(100, 100));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(SaverCursorCount(), 0) << "closing shows the cursor again";
}

TEST_F(FullscreenFormTest, KeysEndTheShowAsTheSettingsSay)
{
    struct Case {
        bool keyboard, escOnly;
        Qt::Key key;
        bool ends;
    } cases[] = {
        {true, false, Qt::Key_A, true},
        {false, true, Qt::Key_A, false},
        {false, true, Qt::Key_Escape, true},
    };
    // Each case shows a new form and closes it, so the settings of one case never act on another's
    // window.
    for (const Case& c : cases) {
        SaverSetting.KeyboardPress = c.keyboard;
        SaverSetting.OnlyEscKeyExit = c.escOnly;
        auto form = Show();
        QTest::keyClick(form->windowHandle(), c.key);
        EXPECT_EQ(form->isVisible(), !c.ends) << "key " << c.key << " escape only " << c.escOnly;
        form->close();
    }
}

TEST_F(FullscreenFormTest, CloseStopsTheSlideshowTimer)
{
    auto form = Show();
    ASSERT_TRUE(form->SlideShow && form->SlideShow->PictureTimer);
    EXPECT_TRUE(form->SlideShow->PictureTimer->Enabled());
    form->close();
    // Closing disables the picture timer and stops the show control, not just hiding the window.
    EXPECT_FALSE(form->SlideShow->PictureTimer->Enabled());
    EXPECT_FALSE(form->SlideShow->ShowControl->Running());
}

// An author whose show stays empty reads why; a show with pictures says nothing of it.
TEST_F(FullscreenFormTest, AShowWithoutPicturesSaysSoOnStderr)
{
    for (const bool empty : {true, false}) {
        // The path does not exist, yet a non-empty list is enough to silence the message.
        if (!empty)
            SaverSetting.PictureList = {"/nowhere/a.jpg"};
        ::testing::internal::CaptureStderr();
        auto form = Show();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("the saver has no pictures to show") != std::string::npos, empty) << err;
        form->close();
    }
}

TEST_F(FullscreenFormTest, ACoverShowsAStretchedCopyOfTheShow)
{
    // A picture the size of the window: red on the left, green on the right.
    TempFolder folder;
    // The picture matches the primary screen, so the show draws it without scaling. The red and
    // green halves can then be sampled at a quarter and at three quarters of the width.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const int32_t w = screen.width(), h = screen.height();
    Bitmap picture(w, h);
    picture.Fill(RGB(200, 0, 0));
    picture.FillRect(TRect{w / 2, 0, w, h}, RGB(0, 200, 0));
    const std::vector<uint8_t> png = imaging::EncodePng(picture);
    SaverSetting.PictureList = {folder.Write("halves.png", std::string(png.begin(), png.end()))};
    SaverSetting.EffectSpeed2 = 1;
    auto form = Show();
    ASSERT_EQ(form->size(), screen) << "the window fills the primary monitor";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shown = form->ClientImage();
        return !shown.isNull() && shown.pixelColor(w / 4, h / 2) == QColor(200, 0, 0) &&
               shown.pixelColor(3 * w / 4, h / 2) == QColor(0, 200, 0);
    })) << "the show reaches its first picture";

    // A cover takes its rect and a function that returns the image to copy. Here that is the
    // window's client image, stretched to 200 by 150.
    ShowMonitorCovers({TRect{0, 0, 200, 150}}, [&form] { return form->ClientImage(); });
    ASSERT_EQ(MonitorCovers.size(), 1u);
    EXPECT_EQ(MonitorCovers[0]->Timer1.interval(), 25);
    const QImage copy = MonitorCovers[0]->grab().toImage();
    EXPECT_EQ(copy.size(), QSize(200, 150));
    // The samples at x = 10 and x = 190 fall in the left and right halves of the stretched copy,
    // so they must keep the red and green of the source.
    EXPECT_EQ(copy.pixelColor(10, 75), QColor(200, 0, 0));
    EXPECT_EQ(copy.pixelColor(190, 75), QColor(0, 200, 0));
    // A second call, with another rect and no source, adds no cover: covers are made only once
    // until the window closes.
    ShowMonitorCovers({TRect{0, 0, 100, 100}}, {});
    EXPECT_EQ(MonitorCovers.size(), 1u) << "covers are made once";
    form->close();
    EXPECT_TRUE(MonitorCovers.empty()) << "closing frees the covers";
}

}  // namespace
