// The MPEG player over an in-process fake of the decoder library: where it looks for
// the library, how it binds it, its state machine and its errors.
#include <gtest/gtest.h>

#include <functional>

#include "music/mpeg_player.h"
#include "platform/testing/test_platform.h"
#include "tests/music/fake_decoder.h"

namespace music {
namespace {

using testing_music::FakeDecoder;
using testing_music::FakeDecoderLoader;

// Each test starts from a fresh fake state, with the platform's library loading routed to a loader
// that logs every path tried; platform supplies the clock that Advance moves in the timer tests.
class MpegPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake's state is global, so without this reset the calls and failures of the previous
        // test would carry over.
        testing_music::ResetFakeDecoder();
        platform::Services().libraries = &loader;
    }

    // A player bound to the fake library, its stream named.
    std::unique_ptr<TMPEGPlayer> LoadedPlayer()
    {
        auto player = std::make_unique<TMPEGPlayer>();
        player->UseTimer = true;
        // A 1000 ms tick, which the timer test relies on when it advances the clock by 999 and
        // then by 1.
        player->SetTimerFreq(1000);
        player->LoadDecoder();
        player->SetStreamName("/music/a.mp3");
        // Loading runs init, so clearing here leaves only the calls that a test's own steps cause.
        FakeDecoder().calls.clear();
        return player;
    }

    // Runs call and returns the TMPEGError it throws.
    static TMPEGError Thrown(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const TMPEGError& e) {
            return e;
        }
        ADD_FAILURE() << "no TMPEGError";
        // A dummy error with code 255 lets the test go on once the failure is recorded.
        return TMPEGError("", 255);
    }

    platform::testing::TestPlatform platform;
    FakeDecoderLoader loader;
};

TEST_F(MpegPlayerTest, LooksForTheLibraryInPathToDLLThenTheSearchFoldersThenTheSearchPath)
{
    struct Case {
        std::string pathToDLL;
        std::vector<std::string> folders;
        std::vector<std::string> asked;
    };
    // When every load is refused the loader must be asked, in order: PathToDLL joined to the file
    // name whether or not it ends in a slash, then each distinct search folder, then the bare name
    // for the search path. An empty or repeated folder adds no attempt.
    const Case cases[] = {
        {"/opt/saver", {"/prog/"}, {"/opt/saver/libmpegdll.so", "/prog/libmpegdll.so", "libmpegdll.so"}},
        {"/opt/saver/", {}, {"/opt/saver/libmpegdll.so", "libmpegdll.so"}},
        {"", {"/savers/", "/usr/bin/", "/usr/lib/imagesaver/"},
         {"/savers/libmpegdll.so", "/usr/bin/libmpegdll.so", "/usr/lib/imagesaver/libmpegdll.so", "libmpegdll.so"}},
        // A saver started from the program's own folder: that folder once.
        {"", {"/prog/", "/prog/", ""}, {"/prog/libmpegdll.so", "libmpegdll.so"}},
        {"", {}, {"libmpegdll.so"}},
    };
    for (const Case& c : cases) {
        loader.asked.clear();
        // Refusing every load drives the player through the whole list.
        loader.refuseAll = true;
        TMPEGPlayer player;
        player.PathToDLL = c.pathToDLL;
        player.SearchFolders = c.folders;
        TMPEGError e = Thrown([&] { player.LoadDecoder(); });
        EXPECT_STREQ(e.what(), "Can't load MPEG library");
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_EQ(loader.asked, c.asked) << "PathToDLL " << c.pathToDLL;
    }
    // The first folder that has it wins.
    loader.refuseAll = false;
    loader.asked.clear();
    // Only the bare name loads, so the folder is tried and fails before the search path succeeds.
    loader.accepted = {"libmpegdll.so"};
    TMPEGPlayer player;
    player.SearchFolders = {"/prog/"};
    player.LoadDecoder();
    EXPECT_TRUE(player.Loaded());
    EXPECT_EQ(loader.asked, (std::vector<std::string>{"/prog/libmpegdll.so", "libmpegdll.so"}));
}

TEST_F(MpegPlayerTest, ALibraryLackingAnyExportIsRefused)
{
    const char* exports[] = {"init", "deinit", "Open", "Pause", "Restart", "Stop", "SetPriority",
                             "SetOutputDevice", "Play", "Close", "GetFrequency", "GetBitrate",
                             "GetLayer", "GetPlayerMode", "GetCurrentPos", "GetLength",
                             "ResetPlayerMode", "Seek", "LastError"};
    // Each export is removed in turn. The player must refuse the library without running init and
    // must still fail later calls as unbound.
    for (const char* missing : exports) {
        FakeDecoder().missingExports = {missing};
        FakeDecoder().calls.clear();
        TMPEGPlayer player;
        player.SetStreamName("/music/a.mp3");
        TMPEGError e = Thrown([&] { player.LoadDecoder(); });
        EXPECT_STREQ(e.what(), "MPEG library not loaded") << missing;
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_TRUE(FakeDecoder().calls.empty()) << missing << ": init must not run";
        EXPECT_STREQ(Thrown([&] { player.Open(); }).what(), "MPEG library not loaded");
    }
}

TEST_F(MpegPlayerTest, AFailedInitLeavesThePlayerUnbound)
{
    // init returns a clear low byte and leaves lastError at 1, so the thrown error carries code 1
    // with that code's text.
    FakeDecoder().initSucceeds = false;
    FakeDecoder().initError = 1;
    TMPEGPlayer player;
    TMPEGError e = Thrown([&] { player.LoadDecoder(); });
    EXPECT_STREQ(e.what(), "Internal decoder error");
    EXPECT_EQ(e.ErrorCode, 1);
    EXPECT_FALSE(player.Loaded());
    EXPECT_STREQ(Thrown([&] { player.Play(); }).what(), "MPEG library not loaded");
}

TEST_F(MpegPlayerTest, EveryCallOfAnUnboundPlayerFails)
{
    TMPEGPlayer player;
    player.SetStreamName("/music/a.mp3");
    // Every call listed here needs the library; Stop is checked separately below.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Open", [&] { player.Open(); }},          {"Play", [&] { player.Play(); }},
        {"Pause", [&] { player.Pause(true); }},    {"Restart", [&] { player.Restart(); }},
        {"Close", [&] { player.Close(); }},        {"GetLength", [&] { player.GetLength(); }},
        {"GetPlayerMode", [&] { player.GetPlayerMode(); }},
    };
    for (const auto& [name, call] : calls) {
        TMPEGError e = Thrown(call);
        EXPECT_STREQ(e.what(), "MPEG library not loaded") << name;
        EXPECT_EQ(e.ErrorCode, 0) << name;
    }
    // The mode check of Stop comes first.
    EXPECT_STREQ(Thrown([&] { player.Stop(); }).what(), "Incorrect mode");
    // Errors the player raises by itself leave LastError at 0.
    EXPECT_EQ(player.LastError(), 0);
}

TEST_F(MpegPlayerTest, StateMachine)
{
    auto player = LoadedPlayer();
    auto& calls = FakeDecoder().calls;
    // Opened, Playing and Paused as three digits, so "110" means open and playing but not paused.
    auto state = [&] {
        return std::to_string(player->Opened()) + std::to_string(player->Playing()) +
               std::to_string(player->Paused());
    };
    EXPECT_EQ(state(), "000");

    player->Open();
    EXPECT_EQ(state(), "100");
    // PlayedXTimes becomes 1 at Open, 2 at the first Play and 3 at a restart, and Close sets it
    // back to 0.
    EXPECT_EQ(player->PlayedXTimes(), 1);
    EXPECT_EQ(calls.front(), "Open:/music/a.mp3");

    calls.clear();
    player->Play();
    EXPECT_EQ(state(), "110");
    EXPECT_EQ(player->PlayedXTimes(), 2);
    // The first Play after Open sends the priority and the device, then Play with the start and
    // end positions, then reads the position once for the immediate report.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetPriority:0", "SetOutputDevice:0", "Play:0,0",
                                               "GetCurrentPos"}));

    calls.clear();
    player->Play();  // already playing: nothing
    EXPECT_TRUE(calls.empty());

    player->Pause(true);
    EXPECT_EQ(state(), "111");
    player->Play();  // resumes
    EXPECT_EQ(state(), "110");
    // Pause(true) sends 0 and resuming through Play sends 1: the library's flag means resume, the
    // opposite of the player's argument.
    EXPECT_EQ(calls, (std::vector<std::string>{"Pause:0", "Pause:1"}));

    calls.clear();
    player->Stop();
    EXPECT_EQ(state(), "100");
    player->Play();  // played since it was opened: restarts, no second "Play"
    EXPECT_EQ(state(), "110");
    EXPECT_EQ(player->PlayedXTimes(), 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"Stop", "Restart", "GetCurrentPos"}));

    player->Close();
    EXPECT_EQ(state(), "000");
    EXPECT_EQ(player->PlayedXTimes(), 0);
}

TEST_F(MpegPlayerTest, CallsInTheWrongModeAreIncorrectMode)
{
    auto player = LoadedPlayer();
    EXPECT_EQ(Thrown([&] { player->Restart(); }).ErrorCode, 2);  // nothing open
    player->Open();
    TMPEGError e = Thrown([&] { player->Pause(true); });
    EXPECT_STREQ(e.what(), "Incorrect mode");
    EXPECT_EQ(e.ErrorCode, 2);
    EXPECT_NO_THROW(player->Pause(false));  // resuming what does not play is no error
    EXPECT_EQ(Thrown([&] { player->Stop(); }).ErrorCode, 2);

    player->Play();
    // Finish marks the track ended outside the player, which must then treat it as not playing, so
    // Stop and Pause fail with code 2.
    FakeDecoder().Finish();
    EXPECT_EQ(Thrown([&] { player->Stop(); }).ErrorCode, 2);   // reached its end
    EXPECT_EQ(Thrown([&] { player->Pause(true); }).ErrorCode, 2);
}

TEST_F(MpegPlayerTest, LibraryErrorsBecomeTheirTexts)
{
    struct Case {
        const char* call;
        int32_t code;
        const char* text;
    };
    // Each case has one decoder call set an error code. Play opens first, so a failure in Open
    // also comes out of Play. A code with no text of its own, such as 9, becomes "MPEG library
    // error 9".
    const Case cases[] = {
        {"Open", 3, "Input stream error"},
        {"Play", 5, "Output device failure"},
        {"Play", 4, "Input stream is non-seekable"},
        {"SetOutputDevice", 1, "Internal decoder error"},
        {"Open", 9, "MPEG library error 9"},
    };
    for (const Case& c : cases) {
        // Reset for each case so that only this case's failure is scripted.
        testing_music::ResetFakeDecoder();
        auto player = LoadedPlayer();
        FakeDecoder().failures = {{c.call, c.code}};
        TMPEGError e = Thrown([&] { player->Play(); });  // opens, then plays
        EXPECT_STREQ(e.what(), c.text) << c.call;
        EXPECT_EQ(e.ErrorCode, c.code);
        EXPECT_FALSE(player->Playing());
    }
    // A non-zero result of "Play" fails even without a code.
    testing_music::ResetFakeDecoder();
    auto player = LoadedPlayer();
    // playResult 1 with lastError 0, so the player has to check what Play returns as well.
    FakeDecoder().playResult = 1;
    EXPECT_THROW(player->Play(), TMPEGError);
    EXPECT_FALSE(player->Playing());
}

TEST_F(MpegPlayerTest, AStreamNameIsNeeded)
{
    auto player = LoadedPlayer();
    player->SetStreamName("");
    // An empty name fails with the player's own code 254.
    TMPEGError e = Thrown([&] { player->Open(); });
    EXPECT_STREQ(e.what(), "Can't play non-specified stream");
    EXPECT_EQ(e.ErrorCode, 254);
}

TEST_F(MpegPlayerTest, NamingAnotherStreamClosesTheOpenOne)
{
    auto player = LoadedPlayer();
    player->Play();
    FakeDecoder().calls.clear();
    // Renaming logs Close at once. The next Play opens the new name, and SetPriority comes fourth,
    // after one unchecked entry that follows Open.
    player->SetStreamName("/music/b.mp3");
    EXPECT_FALSE(player->Opened());
    player->Play();
    EXPECT_EQ(FakeDecoder().calls[0], "Close");
    EXPECT_EQ(FakeDecoder().calls[1], "Open:/music/b.mp3");
    EXPECT_EQ(FakeDecoder().calls[3], "SetPriority:0");
    EXPECT_TRUE(player->Playing());
}

TEST_F(MpegPlayerTest, TheTimerReportsThePositionAndTheEndOnce)
{
    auto player = LoadedPlayer();
    std::vector<std::pair<int32_t, int32_t>> reports;
    int ends = 0;
    player->OnPosUpdate = [&](int32_t pos, int32_t len) { reports.emplace_back(pos, len); };
    player->OnPlayEnd = [&](TMPEGPlayer&) { ++ends; };
    player->Play();
    ASSERT_EQ(reports.size(), 1u);  // at once
    // Each tick reads the position and reports it together with the fake's default length of 5000.
    FakeDecoder().position = 2000;
    platform.Advance(1000);
    FakeDecoder().position = 9999;  // beyond the length reads as 0
    platform.Advance(1000);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{0, 5000}, {2000, 5000}, {0, 5000}}));

    FakeDecoder().Finish();
    // 999 ms falls short of the 1000 ms interval, so the end shows only on the tick that the next
    // 1 ms completes.
    platform.Advance(999);
    EXPECT_EQ(ends, 0);  // noticed on the next tick only
    platform.Advance(1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->Playing());
    // Once the end is reported the timer is switched off, so another 5000 ms bring no second end.
    EXPECT_FALSE(player->PositionTimer()->Enabled());
    platform.Advance(5000);
    EXPECT_EQ(ends, 1);
}

TEST_F(MpegPlayerTest, WithoutTheTimerNothingIsReported)
{
    // Two ways to be left without the timer: a frequency of 0, or UseTimer cleared after a
    // frequency was set.
    for (int variant = 0; variant < 2; ++variant) {
        TMPEGPlayer player;
        player.UseTimer = true;
        player.SetTimerFreq(1000);
        if (variant == 0)
            player.SetTimerFreq(0);  // also turns UseTimer off
        else
            player.UseTimer = false;
        EXPECT_FALSE(player.UseTimer);
        player.LoadDecoder();
        player.SetStreamName("/music/a.mp3");
        int reports = 0, ends = 0;
        player.OnPosUpdate = [&](int32_t, int32_t) { ++reports; };
        player.OnPlayEnd = [&](TMPEGPlayer&) { ++ends; };
        player.Play();
        FakeDecoder().Finish();
        // Without the timer, even a finished track and 10000 ms of clock produce no callbacks.
        platform.Advance(10000);
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(ends, 0);
    }
}

TEST_F(MpegPlayerTest, PriorityAndDeviceReachTheLibrary)
{
    // Each priority level maps to the number SetPriority passes the library, from -15 for Idle to
    // 15 for TimeCritical.
    const std::pair<TPlayPriority, int32_t> table[] = {
        {TPlayPriority::Idle, -15},       {TPlayPriority::Lowest, -2},  {TPlayPriority::BelowNormal, -1},
        {TPlayPriority::Normal, 0},       {TPlayPriority::AboveNormal, 1}, {TPlayPriority::Highest, 2},
        {TPlayPriority::TimeCritical, 15},
    };
    auto player = LoadedPlayer();
    for (const auto& [priority, number] : table) {
        player->SetPlayerPriority(priority);
        EXPECT_EQ(FakeDecoder().priority, number);
        EXPECT_EQ(player->PlayerPriority(), priority);
    }

    // pcmfile holds only with a file name set first.
    player->SetOutputDevice(TOutputDevice::pcmfile);
    // Without OutFilename the request is ignored and the device stays wavemapper.
    EXPECT_EQ(player->OutputDevice(), TOutputDevice::wavemapper);
    player->OutFilename = "/tmp/out.wav";
    player->SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player->OutputDevice(), TOutputDevice::pcmfile);
    player->StartPos = 100;
    player->EndPos = 900;
    player->Play();
    // pcmfile reaches the library as device 2 together with the file name, and the priority is
    // still 15, the table's last entry.
    EXPECT_EQ(FakeDecoder().device, 2);
    EXPECT_EQ(FakeDecoder().outFile, "/tmp/out.wav");
    EXPECT_EQ(FakeDecoder().priority, 15);
    // StartPos and EndPos are passed as the two arguments of Play.
    EXPECT_NE(std::find(FakeDecoder().calls.begin(), FakeDecoder().calls.end(), "Play:100,900"),
              FakeDecoder().calls.end());
}

TEST_F(MpegPlayerTest, DestroyingAPlayerClosesItsStream)
{
    // The library must not go on writing the end byte into a freed player.
    auto player = LoadedPlayer();
    player->Play();
    FakeDecoder().calls.clear();
    // Destroying a playing player must send exactly one Close and nothing else.
    player.reset();
    EXPECT_EQ(FakeDecoder().calls, std::vector<std::string>{"Close"});
}

}  // namespace
}  // namespace music
