// EveryMonitor on two screens (Qt's offscreen platform, given two screens side by side):
// the full-screen window shows on the first and a show of its own on the second, each
// starting at its own picture; the music starts once; without the key the second screen
// gets the mirror cover as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <memory>
#include <string>

#include "config/settings.h"
#include "imaging/png_encoder.h"
#include "platform/media_player.h"
#include "platform/qt/bitmap_image.h"
#include "platform/qt/qt_services.h"
#include "music/playlist.h"
#include "platform/services.h"
#include "screens/fullscreen_form.h"
#include "screens/multiscreen_form.h"
#include "tests/config/temp_folder.h"

namespace {

constexpr int kScreenW = 320, kScreenH = 240;

// Counts what the music asks of the media player.
struct CountingPlayers final : platform::MediaPlayerFactory {
    struct Player final : platform::TMediaPlayer {
        explicit Player(int& plays) : m_plays(plays) {}
        void Open() override {}
        void Close() override {}
        void Play() override { ++m_plays; }
        void Stop() override {}
        platform::TMPModes Mode() override { return platform::mpPlaying; }
        int& m_plays;
    };
    std::unique_ptr<platform::TMediaPlayer> Create() override { return std::make_unique<Player>(plays); }
    int plays = 0;
};

class EveryMonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QApplication::instance())
            return;
        // Two screens side by side, the first the primary.
        static TempFolder config;
        static const std::string file = config.Write(
            "screens.json",
            "{\"screens\": [{\"name\": \"left\", \"x\": 0, \"y\": 0, \"width\": 320, \"height\": 240},"
            " {\"name\": \"right\", \"x\": 320, \"y\": 0, \"width\": 320, \"height\": 240}]}");
        static std::string platform = "offscreen:configfile=" + file;
        static char name[] = "every_monitor_tests", option[] = "-platform";
        static char* argv[] = {name, option, platform.data(), nullptr};
        static int argc = 3;
        new QApplication(argc, argv);
    }

    EveryMonitorTest()
    {
        platform::qt::InstallQtServices();
        platform::ServiceSet set = platform::Services();
        set.mediaPlayers = &players;
        previous = platform::InstallServices(set);
        SaverSetting = TSaverSetting{};
        SaverSetting.ImageSequence = 0;
        SaverSetting.EffectSpeed2 = 1;
        SaverSetting.ImageInterval = 30;
        SaverSetting.CaptionForceHide = true;
        // Four pictures the size of a screen, each its own colour.
        for (int i = 0; i < 4; ++i) {
            Bitmap b(kScreenW, kScreenH);
            b.Fill(kColours[i]);
            const std::vector<uint8_t> png = imaging::EncodePng(b);
            SaverSetting.PictureList.push_back(
                folder.Write(std::to_string(i) + ".png", std::string(png.begin(), png.end())));
        }
        SaverSetting.PlayMusic = true;
        SaverSetting.MusicList = {folder.Write("tune.ogg", "not played: the player is counted")};
    }
    ~EveryMonitorTest() override
    {
        // The players were made by this test's factory and count into it: the next test
        // gets its own.
        music::FreeMusicPlayers();
        platform::InstallServices(previous);
        SaverSetting = TSaverSetting{};
    }

    // The colour at the middle of what a show control paints; 0 before it paints.
    static QColor Middle(const TCustomPelmoscreen* control)
    {
        if (!control || control->PaintBuffer().Empty())
            return QColor();
        const QImage shown = platform::qt::WrapBitmap(control->PaintBuffer());
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }

    static constexpr TColor kColours[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};
    CountingPlayers players;
    platform::ServiceSet previous;
    TempFolder folder;
};

QColor AsQColor(TColor c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TEST_F(EveryMonitorTest, EachMonitorShowsItsOwnPictureAndTheMusicStartsOnce)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    SaverSetting.EveryMonitor = true;
    auto form = std::make_unique<TFullscreenForm>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(MonitorCovers.empty()) << "no mirror cover";
    ASSERT_EQ(form->MonitorShows.size(), 1u);
    TMonitorShowForm& second = *form->MonitorShows[0];
    EXPECT_EQ(second.geometry(), QRect(320, 0, 320, 240));
    EXPECT_EQ(form->geometry(), QRect(0, 0, 320, 240));
    // In order, the second of two shows starts half-way through the list.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Middle(form->Control()) == AsQColor(kColours[0]) && Middle(second.Control()) == AsQColor(kColours[2]);
    })) << "first shows " << Middle(form->Control()).name().toStdString() << ", second "
        << Middle(second.Control()).name().toStdString();
    EXPECT_EQ(players.plays, 1) << "one music for both monitors";

    form->close();
    ASSERT_TRUE(second.SlideShow && second.SlideShow->PictureTimer);
    EXPECT_FALSE(second.SlideShow->PictureTimer->Enabled()) << "closing stops the second show";
    EXPECT_FALSE(second.SlideShow->ShowControl->Running());
}

TEST_F(EveryMonitorTest, WithoutTheKeyTheSecondMonitorMirrorsTheFirst)
{
    auto form = std::make_unique<TFullscreenForm>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(form->MonitorShows.empty());
    EXPECT_EQ(MonitorCovers.size(), 1u);
    EXPECT_EQ(players.plays, 1);
    form->close();
    EXPECT_TRUE(MonitorCovers.empty());
}

}  // namespace
