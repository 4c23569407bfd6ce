// The SDL2_mixer media player on SDL's dummy audio driver (plays in real time into the
// void): opening, playing to the end, stopping, and its notices on the GUI thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/sdl/sdl_media_player.h"
#include "platform/testing/test_platform.h"
#include "tests/music/tone.h"

namespace platform_sdl {
namespace {

namespace fs = std::filesystem;

// A format-0 MIDI file: one middle C, a quarter of a second long.
void WriteMidi(const std::string& path)
{
    const unsigned char bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,                      // 96 ticks a beat
        'M', 'T', 'r', 'k', 0, 0, 0, 12,                                         // 12 bytes
        0x00, 0x90, 60, 100,                                                     // note on
        0x30, 0x80, 60, 0,                                                       // note off after 48 ticks
        0x00, 0xFF, 0x2F, 0x00,                                                  // end of track
    };
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class SdlMediaPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("sdl_media_player_tests_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        testing_music::WriteToneWav((dir / "tone.wav").string(), 22050, 1, 22050 / 5);  // 0.2 s
        WriteMidi((dir / "note.mid").string());
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }

    std::unique_ptr<platform::TMediaPlayer> Player()
    {
        auto player = CreateSdlMediaPlayer();
        player->OnNotify = [this] {
            EXPECT_EQ(std::this_thread::get_id(), gui);
            ++notices;
        };
        return player;
    }

    // Serves the courier's calls as the GUI thread's event loop would, until the notices
    // reach count or a few seconds of real time pass.
    void WaitForNotices(int count)
    {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (notices < count && std::chrono::steady_clock::now() < limit)
            if (platform.WaitForWorkerCall(100))
                platform.ProcessMessages();
    }

    static inline fs::path dir;
    platform::testing::TestPlatform platform;
    std::thread::id gui = std::this_thread::get_id();
    int notices = 0;
};

TEST_F(SdlMediaPlayerTest, PlaysToTheEndAndNotifiesOnTheGuiThread)
{
    auto player = Player();
    EXPECT_EQ(player->Mode(), platform::mpNotReady);
    for (const char* file : {"tone.wav", "note.mid"}) {
        SCOPED_TRACE(file);
        int before = notices;
        player->Close();
        player->FileName = (dir / file).string();
        player->Open();
        EXPECT_EQ(player->Mode(), platform::mpStopped);
        player->Play();
        EXPECT_EQ(player->Mode(), platform::mpPlaying);
        WaitForNotices(before + 1);
        EXPECT_EQ(notices, before + 1);
        EXPECT_EQ(player->Mode(), platform::mpStopped);
    }
}

TEST_F(SdlMediaPlayerTest, StopNotifiesButAClosedOrReplacedPlayDoesNot)
{
    auto player = Player();
    player->FileName = (dir / "tone.wav").string();
    player->Open();
    player->Play();
    player->Stop();
    EXPECT_EQ(player->Mode(), platform::mpStopped);
    WaitForNotices(1);
    EXPECT_EQ(notices, 1);

    player->Play();
    player->Play();  // the first play is replaced
    player->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    while (platform.WaitForWorkerCall(50))
        platform.ProcessMessages();
    EXPECT_EQ(notices, 1);
}

TEST_F(SdlMediaPlayerTest, FailuresAreErrorsNotCrashes)
{
    auto player = Player();
    player->FileName = (dir / "missing.ogg").string();
    EXPECT_THROW(player->Open(), platform::MediaPlayerError);
    EXPECT_EQ(player->Mode(), platform::mpNotReady);
    EXPECT_THROW(player->Play(), platform::MediaPlayerError);
    EXPECT_NO_THROW(player->Stop());
    EXPECT_NO_THROW(player->Close());

    player->FileName = (dir / "bad.wav").string();
    std::ofstream(player->FileName) << "RIFF but not really";
    EXPECT_THROW(player->Open(), platform::MediaPlayerError);
}

TEST_F(SdlMediaPlayerTest, WithoutASoundDeviceTheFirstOpenFails)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto player = Player();
    player->FileName = (dir / "tone.wav").string();
    EXPECT_THROW(player->Open(), platform::MediaPlayerError);
    EXPECT_EQ(player->Mode(), platform::mpNotReady);
}

}  // namespace
}  // namespace platform_sdl
