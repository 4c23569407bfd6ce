// The media player's module, loaded as the show loads it: on the first player made, from
// the folders around the real program, through the product's dlopen loader. This program
// links no SDL: whatever plays, plays through the module.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/linux/linux_services.h"
#include "platform/modules.h"
#include "platform/services.h"
#include "platform/sound_module.h"
#include "platform/testing/test_platform.h"
#include "tests/music/tone.h"

namespace {

namespace fs = std::filesystem;

TEST(SoundModule, PlaysThroughTheModuleOnTheGuiThreadAndSaysWhyWhenItCannotLoad)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("sound_module_tests_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    testing_music::WriteToneWav((dir / "tone.wav").string(), 22050, 1, 22050 / 5);  // 0.2 s
    platform::testing::TestPlatform platform;
    platform::linux_impl::DlopenLibraryLoader loader;
    platform::Services().libraries = &loader;
    platform::InstallSoundModulePlayers();

    // Nowhere to be found (on a machine without the package): the music falls silent, saying why.
    if (!fs::exists(IMAGESAVER_INSTALLED_SOUND_MODULE)) {
        platform::LookForModulesBeside((dir / "imagesaver").string());
        try {
            platform::Services().mediaPlayers->Create();
            ADD_FAILURE() << "a player without its module";
        } catch (const platform::NoSoundDevice& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(std::string("cannot load the media player ") + platform::kSoundModuleFile),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find((dir / platform::kSoundModuleFile).string() + ": "), std::string::npos) << text;
        }
    }

    // Beside the real program, here the build folder.
    platform::LookForModulesBeside(std::string(TEST_BINARY_DIR) + "/imagesaver");
    std::unique_ptr<platform::TMediaPlayer> player = platform::Services().mediaPlayers->Create();
    ASSERT_TRUE(player);
    // The module's errors are the program's types.
    player->FileName = (dir / "missing.ogg").string();
    EXPECT_THROW(player->Open(), platform::MediaPlayerError);
    // Its notice reaches the program's GUI thread, through the services handed to it.
    int notices = 0;
    const std::thread::id gui = std::this_thread::get_id();
    player->OnNotify = [&] {
        EXPECT_EQ(std::this_thread::get_id(), gui);
        ++notices;
    };
    player->FileName = (dir / "tone.wav").string();
    player->Open();
    player->Play();
    EXPECT_EQ(player->Mode(), platform::mpPlaying);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (notices == 0 && std::chrono::steady_clock::now() < limit)
        if (platform.WaitForWorkerCall(100))
            platform.ProcessMessages();
    EXPECT_EQ(notices, 1);
    player.reset();
    platform::Services().mediaPlayers = nullptr;
    fs::remove_all(dir);
}

}  // namespace
