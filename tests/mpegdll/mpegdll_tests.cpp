// libmpegdll.so itself, driven through the MPEG player: MP3 fixtures are encoded from
// a generated tone with lame when the tests start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "music/mpeg_player.h"
#include "platform/testing/test_platform.h"
#include "tests/music/dl_loader.h"
#include "tests/music/tone.h"

namespace music {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSamples = 44100;  // one second

class MpegDllTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("mpegdll_tests_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        testing_music::WriteToneWav((dir / "tone.wav").string(), kRate, 1, kSamples);
        std::string command = "lame --quiet -b 64 '" + (dir / "tone.wav").string() + "' '" +
                              (dir / "tone.mp3").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "lame is needed (scripts/bootstrap installs it)";
        // Another format: half the rate, two channels.
        testing_music::WriteToneWav((dir / "stereo.wav").string(), kRate / 2, 2, kSamples / 2);
        command = "lame --quiet -b 64 '" + (dir / "stereo.wav").string() + "' '" + (dir / "stereo.mp3").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ofstream((dir / "not.mp3").string()) << "This is plain text, not MPEG audio.\n";
        fs::create_directories(dir / "no-modules");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override
    {
        platform::Services().libraries = &loader;
        ::unsetenv("IMAGESAVER_MPEG_OUTPUT");
    }

    std::unique_ptr<TMPEGPlayer> Player(const std::string& stream)
    {
        auto player = std::make_unique<TMPEGPlayer>();
        player->PathToDLL = MPEGDLL_DIR;
        player->UseTimer = true;
        player->SetTimerFreq(100);
        player->LoadDecoder();
        player->SetStreamName(stream);
        player->OnPlayEnd = [this](TMPEGPlayer&) { ++ends; };
        player->OnPosUpdate = [this](int32_t pos, int32_t len) { reports.emplace_back(pos, len); };
        return player;
    }

    std::unique_ptr<TMPEGPlayer> PcmFilePlayer(const std::string& stream, const fs::path& out)
    {
        auto player = Player(stream);
        player->OutFilename = out.string();
        player->SetOutputDevice(TOutputDevice::pcmfile);
        return player;
    }

    // Moves the virtual clock while the library plays in real time; true once the end
    // was announced.
    bool WaitForEnd(int expectedEnds)
    {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ends < expectedEnds && std::chrono::steady_clock::now() < limit) {
            platform.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ends == expectedEnds;
    }

    static TMPEGError Thrown(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const TMPEGError& e) {
            return e;
        }
        ADD_FAILURE() << "no TMPEGError";
        return TMPEGError("", 255);
    }

    static inline fs::path dir;
    platform::testing::TestPlatform platform;
    testing_music::DlLoader loader;
    int ends = 0;
    std::vector<std::pair<int32_t, int32_t>> reports;
};

TEST_F(MpegDllTest, DecodesToAWavFileOfTheTrackLength)
{
    fs::path out = dir / "out.wav";
    auto player = PcmFilePlayer((dir / "tone.mp3").string(), out);
    player->Play();
    EXPECT_EQ(player->GetLength(), 1000);
    ASSERT_TRUE(WaitForEnd(1));
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->GetPlayerMode(), MPEG_MODE_ENDED);
    EXPECT_EQ(player->GetCurrentPos(), player->GetLength());
    ASSERT_FALSE(reports.empty());
    for (auto [pos, len] : reports) {
        EXPECT_EQ(len, 1000);
        EXPECT_LE(pos, len);
    }

    testing_music::WavInfo wav = testing_music::ReadWavInfo(out.string());
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, kRate);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.dataBytes, kSamples * 2);  // the encoder's delay and padding are cut
    EXPECT_EQ(wav.fileBytes, 44u + kSamples * 2);

    // Played again: through "Restart", the file written anew, the end announced again.
    fs::remove(out);
    player->Play();
    EXPECT_EQ(player->PlayedXTimes(), 3);
    ASSERT_TRUE(WaitForEnd(2));
    EXPECT_EQ(testing_music::ReadWavInfo(out.string()).dataBytes, kSamples * 2);
    EXPECT_EQ(Thrown([&] { player->Stop(); }).ErrorCode, 2);
    player->Close();
    EXPECT_EQ(player->GetPlayerMode(), MPEG_MODE_CLOSED);
}

TEST_F(MpegDllTest, StartAndEndPositionsCutTheTrack)
{
    fs::path out = dir / "cut.wav";
    auto player = PcmFilePlayer((dir / "tone.mp3").string(), out);
    player->StartPos = 250;
    player->EndPos = 750;
    player->Play();
    ASSERT_TRUE(WaitForEnd(1));
    EXPECT_EQ(testing_music::ReadWavInfo(out.string()).dataBytes, kSamples / 2 * 2);
    player->Close();
}

TEST_F(MpegDllTest, PlaysAStreamTheOwnerSupplies)
{
    std::ifstream in((dir / "tone.mp3").string(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    int opened = 0, closed = 0;

    fs::path out = dir / "stream.wav";
    auto player = PcmFilePlayer("", out);
    player->FromStream = true;
    player->OnOpenStream = [&](bool& nonseekable, void*& context) {
        ++opened;
        nonseekable = false;
        context = &bytes;
    };
    player->OnCloseStream = [&](void* context) {
        EXPECT_EQ(context, &bytes);
        ++closed;
    };
    // Called on the library's playback thread as well.
    player->OnReadStream = [&](void*, void* buffer, int32_t toRead, int32_t& read, bool& res) {
        read = static_cast<int32_t>(std::min<size_t>(toRead, bytes.size() - at));
        std::memcpy(buffer, bytes.data() + at, read);
        at += read;
        res = true;
    };
    player->OnSeekStream = [&](void*, int32_t offset, int32_t method, int32_t& res) {
        int64_t base = method == 0 ? 0 : method == 1 ? static_cast<int64_t>(at) : static_cast<int64_t>(bytes.size());
        int64_t target = base + offset;
        if (target < 0 || target > static_cast<int64_t>(bytes.size()))
            return;
        at = static_cast<size_t>(target);
        res = static_cast<int32_t>(at);
    };
    player->Play();
    ASSERT_TRUE(WaitForEnd(1));
    EXPECT_EQ(testing_music::ReadWavInfo(out.string()).dataBytes, kSamples * 2);
    player->Close();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(MpegDllTest, TheDefaultDeviceFailsWithoutASoundDevice)
{
    // No out123 modules to load: as on a machine without sound, whatever is installed.
    ::setenv("MPG123_MODDIR", (dir / "no-modules").c_str(), 1);
    auto player = Player((dir / "tone.mp3").string());
    TMPEGError e = Thrown([&] { player->Play(); });
    EXPECT_STREQ(e.what(), "Output device failure");
    EXPECT_EQ(e.ErrorCode, 5);
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->LastError(), 5);
    ::unsetenv("MPG123_MODDIR");
    player->Close();
    EXPECT_EQ(player->LastError(), 0);  // a call that succeeded clears it
}

TEST_F(MpegDllTest, TheDefaultDeviceCanBeRedirected)
{
    ::setenv("IMAGESAVER_MPEG_OUTPUT", "test", 1);  // out123's output into the void
    auto player = Player((dir / "tone.mp3").string());
    player->Play();
    EXPECT_TRUE(WaitForEnd(1));
    player->Close();
}

// Without IMAGESAVER_MPEG_OUTPUT the sound systems are tried. On a machine without a sound
// card out123's ALSA module left alsa-lib's error handler pointing into itself once it
// was unloaded, and the next ALSA error in the process (out123's PortAudio module, SDL's
// own sound) jumped there: the show died 0.3 s after its start. alsa-lib is loaded
// first, as SDL loads it in the program.
TEST_F(MpegDllTest, TheDefaultDevicePlaysOrFailsWithoutHarm)
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    ASSERT_NE(alsa, nullptr) << dlerror();
    auto player = Player((dir / "tone.mp3").string());
    try {
        player->Play();
        EXPECT_TRUE(WaitForEnd(1));  // a machine with sound
    } catch (const TMPEGError& e) {
        EXPECT_EQ(e.ErrorCode, 5) << e.what();  // none here
    }
    player->Close();
    player.reset();
    // ALSA errors after that (SDL's sound opening the missing card) reach a handler that is there.
    using PcmOpen = int (*)(void**, const char*, int, int);
    using PcmClose = int (*)(void*);
    using FreeConfig = int (*)();
    const auto open = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    const auto close = reinterpret_cast<PcmClose>(dlsym(alsa, "snd_pcm_close"));
    const auto freeConfig = reinterpret_cast<FreeConfig>(dlsym(alsa, "snd_config_update_free_global"));
    ASSERT_TRUE(open && close && freeConfig);
    void* pcm = nullptr;
    if (open(&pcm, "default", 0 /* playback */, 0) == 0)
        close(pcm);
    freeConfig();  // alsa-lib's configuration, read once and kept
    dlclose(alsa);
}

// IMAGESAVER_MPEG_OUTPUT=wav:FILE takes the show's tracks one after another: the first of
// the process makes the file anew, each later one is appended in the file's format, and
// the header counts every track that ended. Each track used to write over the last.
TEST_F(MpegDllTest, AWavOutputTakesTheTracksOneAfterAnother)
{
    const fs::path out = dir / "show.wav";
    std::ofstream(out) << "an older run's file";
    ::setenv("IMAGESAVER_MPEG_OUTPUT", ("wav:" + out.string()).c_str(), 1);
    struct Step {
        const char* track;
        uint32_t dataBytes;  // the file's after the track
    } const steps[] = {
        {"tone.mp3", kSamples * 2},
        {"tone.mp3", 2 * kSamples * 2},
        {"stereo.mp3", 3 * kSamples * 2},  // resampled to the file's rate, mixed to one channel
    };
    auto player = Player("");
    for (const Step& step : steps) {
        player->SetStreamName((dir / step.track).string());
        player->Open();
        const int ended = ends;  // a track written this fast may end within Play
        player->Play();
        ASSERT_TRUE(WaitForEnd(ended + 1)) << step.track;
        player->Close();
        const testing_music::WavInfo wav = testing_music::ReadWavInfo(out.string());
        ASSERT_TRUE(wav.valid) << step.track;
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.rate, kRate);
        EXPECT_NEAR(static_cast<double>(wav.dataBytes), step.dataBytes, 2 * 1152 * 2) << step.track;
        EXPECT_EQ(wav.fileBytes, 44u + wav.dataBytes) << step.track;
    }
    // A track stopped halfway keeps what was written of it.
    player->SetStreamName((dir / "tone.mp3").string());
    player->Play();
    player->Stop();
    player->Close();
    const testing_music::WavInfo wav = testing_music::ReadWavInfo(out.string());
    EXPECT_TRUE(wav.valid);
    EXPECT_EQ(wav.fileBytes, 44u + wav.dataBytes);
    ::unsetenv("IMAGESAVER_MPEG_OUTPUT");
}

TEST_F(MpegDllTest, UnreadableStreamsAreInputStreamErrors)
{
    for (const char* name : {"not.mp3", "missing.mp3"}) {
        auto player = Player((dir / name).string());
        TMPEGError e = Thrown([&] { player->Open(); });
        EXPECT_STREQ(e.what(), "Input stream error") << name;
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_FALSE(player->Opened());
    }
}

TEST_F(MpegDllTest, LibrariesLackingAnExportAreRefused)
{
    std::stringstream dirs(STUB_DIRS);
    std::string stubDir;
    int tried = 0;
    while (std::getline(dirs, stubDir, '|')) {
        ++tried;
        TMPEGPlayer player;
        player.PathToDLL = stubDir;
        TMPEGError e = Thrown([&] { player.LoadDecoder(); });
        EXPECT_STREQ(e.what(), "MPEG library not loaded") << stubDir;
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_FALSE(player.Loaded());
    }
    EXPECT_EQ(tried, 4);
}

}  // namespace
}  // namespace music
