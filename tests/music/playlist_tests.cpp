// The playlist stepped by hand: a fake media player, the real MPEG player over the fake
// decoder library, the virtual clock for the MPEG player's position timer, and real
// files in a temporary folder (the playlist checks that a track exists).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "config/media_sources.h"
#include "config/settings.h"
#include "music/music_start.h"
#include "music/playlist.h"
#include "platform/random.h"
#include "platform/testing/test_platform.h"
#include "tests/music/fake_decoder.h"

namespace music {
namespace {

namespace fs = std::filesystem;
using testing_music::FakeDecoder;

// What both players started, in order: "media:a.wav", "mpeg:b.mp3".
std::vector<std::string> g_started;

// Follows the media player's contract: the end notice comes later on the GUI thread
// (Deliver), and none comes for a play that was closed or replaced meanwhile.
class FakeMediaPlayer final : public TMediaPlayer {
public:
    void Open() override
    {
        ++opens;
        if (noDevice)
            throw NoSoundDevice("No sound device: none here");
        if (refused.count(fs::path(FileName).filename().string()))
            throw MediaPlayerError("cannot open " + FileName);
        m_open = true;
    }
    void Close() override
    {
        ++m_play;
        m_open = false;
        m_playing = false;
    }
    void Play() override
    {
        if (!m_open)
            throw MediaPlayerError("nothing open");
        ++m_play;
        m_playing = true;
        g_started.push_back("media:" + fs::path(FileName).filename().string());
    }
    void Stop() override
    {
        if (m_playing)
            m_pending.push_back(m_play);
        m_playing = false;
    }
    TMPModes Mode() override { return m_playing ? mpPlaying : (m_open ? mpStopped : mpNotReady); }

    // The file played to its end: the sound system raises the notice.
    void Finish()
    {
        m_playing = false;
        m_pending.push_back(m_play);
    }
    // The GUI thread handles the notices raised so far.
    void Deliver()
    {
        std::vector<int> pending;
        pending.swap(m_pending);
        for (int play : pending)
            if (play == m_play && OnNotify)
                OnNotify();
    }

    static inline std::set<std::string> refused;
    static inline bool noDevice = false;
    static inline int opens = 0;

private:
    bool m_open = false;
    bool m_playing = false;
    int m_play = 0;
    std::vector<int> m_pending;
};

class FakeMediaPlayers final : public platform::MediaPlayerFactory {
public:
    std::unique_ptr<TMediaPlayer> Create() override { return std::make_unique<FakeMediaPlayer>(); }
};

class PlaylistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_music::ResetFakeDecoder();
        FakeDecoder().onCall = [](const std::string& call) {
            if (call.rfind("Open:", 0) == 0)
                g_started.push_back("mpeg:" + fs::path(call.substr(5)).filename().string());
        };
        platform::Services().libraries = &loader;
        g_started.clear();
        FakeMediaPlayer::refused.clear();
        FakeMediaPlayer::noDevice = false;
        FakeMediaPlayer::opens = 0;
        platform::Services().mediaPlayers = &players;
        dir = fs::temp_directory_path() / ("playlist_tests_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        platform::Rng().Pin(12345);
    }

    void TearDown() override
    {
        ResetPlaylist();
        StopMusic();
        FreeMusicPlayers();
        platform::Services().mediaPlayers = nullptr;
        Mp3ThroughMediaPlayer = false;
        DecoderFolders.clear();
        platform::Rng().Unpin();
        fs::remove_all(dir);
    }

    // Paths of files made in the folder (names only: made empty; "missing:" names are not made).
    std::vector<std::string> Files(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            bool missing = name.rfind("missing:", 0) == 0;
            fs::path path = dir / (missing ? name.substr(8) : name);
            if (!missing)
                std::ofstream(path) << "x";
            paths.push_back(path.string());
        }
        return paths;
    }

    FakeMediaPlayer& Media() { return static_cast<FakeMediaPlayer&>(*MediaPlayer); }

    // Ends whatever plays, as its player would notice it.
    void EndCurrentTrack()
    {
        if (MediaPlayer && MediaPlayer->Mode() == mpPlaying) {
            Media().Finish();
            Media().Deliver();
        } else {
            FakeDecoder().Finish();
            platform.Advance(1000);
        }
    }

    platform::testing::TestPlatform platform;
    testing_music::FakeDecoderLoader loader;
    FakeMediaPlayers players;
    fs::path dir;
};

TEST_F(PlaylistTest, ListOrderOnceOrLooping)
{
    struct Case {
        std::vector<std::string> files;
        bool loop;
        std::vector<std::string> started;  // after the start and seven track ends
    };
    const Case cases[] = {
        {{"1.wav", "2.wav", "3.wav"}, false, {"media:1.wav", "media:2.wav", "media:3.wav"}},
        {{"1.wav", "2.wav", "3.wav"},
         true,
         {"media:1.wav", "media:2.wav", "media:3.wav", "media:1.wav", "media:2.wav", "media:3.wav",
          "media:1.wav", "media:2.wav"}},
        {{"1.wav"}, true, std::vector<std::string>(8, "media:1.wav")},
        {{"1.mp3", "2.wav"}, false, {"mpeg:1.mp3", "media:2.wav"}},
    };
    for (const Case& c : cases) {
        g_started.clear();
        StartMusicList(Files(c.files), false, c.loop);
        for (int i = 0; i < 7; ++i)
            EndCurrentTrack();
        EXPECT_EQ(g_started, c.started);
        if (!c.loop) {
            EXPECT_EQ(MusicSet.TrackIndex, -1);
            EXPECT_EQ(MusicSet.CurrentTrack, "");
        }
        EndShowMusic();
    }
}

TEST_F(PlaylistTest, RandomWithoutLoopDrawsExactlyAsManyTracksAsTheListHolds)
{
    const auto files = Files({"1.wav", "2.wav", "3.wav"});
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        platform::Rng().Pin(seed);
        g_started.clear();
        StartMusicList(files, true, false);
        for (int i = 0; i < 6; ++i)
            EndCurrentTrack();
        EXPECT_EQ(g_started.size(), 3u) << "seed " << seed;
        for (const std::string& s : g_started)
            EXPECT_TRUE(s == "media:1.wav" || s == "media:2.wav" || s == "media:3.wav") << s;
        EXPECT_EQ(MusicSet.PlayedCount, -1);
        // A new list starts a new round of draws.
        StartMusicList(files, true, false);
        EXPECT_EQ(g_started.size(), 4u);
        EndShowMusic();
    }

    g_started.clear();
    StartMusicList(files, true, true);
    for (int i = 0; i < 20; ++i)
        EndCurrentTrack();
    EXPECT_EQ(g_started.size(), 21u);  // looping draws never end
}

TEST_F(PlaylistTest, RoutesByExtension)
{
    struct Case {
        const char* file;
        bool mp3ThroughMediaPlayer;
        const char* player;
    };
    const Case cases[] = {
        {"song.mp3", false, "mpeg"}, {"SONG.MP3", false, "mpeg"}, {"song.Mp3", false, "mpeg"},
        {"song.wav", false, "media"}, {"song.mid", false, "media"}, {"song", false, "media"},
        {"song.mp3", true, "media"},  {"SONG.MP3", true, "media"},
    };
    for (const Case& c : cases) {
        g_started.clear();
        Mp3ThroughMediaPlayer = c.mp3ThroughMediaPlayer;
        StartMusicList(Files({c.file}), false, false);
        EXPECT_EQ(g_started, std::vector<std::string>{std::string(c.player) + ":" + c.file})
            << "MediaPlayerMp3 " << c.mp3ThroughMediaPlayer;
        EndShowMusic();
    }
}

TEST_F(PlaylistTest, SkipsTracksThatAreMissingOrFailToStart)
{
    FakeMediaPlayer::refused = {"broken.wav"};
    StartMusicList(Files({"missing:gone.wav", "1.wav", "broken.wav", "missing:gone.mp3", "2.wav"}), false, false);
    EndCurrentTrack();
    EndCurrentTrack();
    EXPECT_EQ(g_started, (std::vector<std::string>{"media:1.wav", "media:2.wav"}));
    EXPECT_EQ(MusicSet.TrackIndex, -1);

    // Without the decoder library MP3 tracks are skipped and the rest plays on.
    g_started.clear();
    FreeMusicPlayers();
    loader.refuseAll = true;
    ::testing::internal::CaptureStderr();
    StartMusicList(Files({"a.mp3", "1.wav"}), false, true);
    EndCurrentTrack();
    EndCurrentTrack();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_started, (std::vector<std::string>{"media:1.wav", "media:1.wav", "media:1.wav"}));
    EXPECT_EQ(loader.asked.size(), 1u);  // the library is not tried again
    // Said once, not once per track.
    EXPECT_NE(said.find("MP3 tracks are skipped: Can't load MPEG library (libmpegdll.so)"), std::string::npos) << said;
    EXPECT_EQ(said.find("MP3", said.find("MP3") + 1), std::string::npos) << said;
}

TEST_F(PlaylistTest, FallsSilentWhenEveryTrackFails)
{
    // Looping, in order and at random: each start returns and nothing plays.
    FakeMediaPlayer::refused = {"broken.wav"};
    for (bool random : {false, true}) {
        StartMusicList(Files({"missing:a.wav", "broken.wav", "missing:c.mp3"}), random, true);
        EXPECT_TRUE(g_started.empty());
        EXPECT_EQ(MusicSet.CurrentTrack, "");
        EXPECT_EQ(MusicSet.TrackIndex, -1);
        platform.Advance(10000);
        EXPECT_TRUE(g_started.empty());
    }
}

// Without a sound device each player fails once and is not asked again, however long
// the list, and one line says why the music is silent.
TEST_F(PlaylistTest, WithoutASoundDeviceTheMusicFallsSilentAndSaysSoOnce)
{
    FakeDecoder().failures = {{"Play", 5}};  // the library's output device failure
    FakeMediaPlayer::noDevice = true;
    ::testing::internal::CaptureStderr();
    for (bool random : {false, true}) {
        StartMusicList(Files({"a.mp3", "b.mp3", "1.wav", "c.mp3", "2.ogg"}), random, true);
        EXPECT_EQ(MusicSet.TrackIndex, -1);
        platform.Advance(10000);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_started, std::vector<std::string>{"mpeg:a.mp3"});  // opened; its play found no device
    EXPECT_EQ(std::count(FakeDecoder().calls.begin(), FakeDecoder().calls.end(), "Play:0,0"), 1);
    EXPECT_EQ(FakeMediaPlayer::opens, 1);
    EXPECT_EQ(said.rfind("imagesaver: no sound device, the music is silent (MP3: Output device failure)\n", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(PlaylistTest, ClosingTheShowStartsNothingNew)
{
    // A media track: stopped and closed; neither its notice nor a late end notice of
    // any player starts another track, as the list is emptied first.
    StartMusicList(Files({"1.wav", "2.wav"}), false, true);
    FakeMediaPlayer* media = &Media();
    EndShowMusic();
    EXPECT_EQ(media->Mode(), mpNotReady);
    media->Deliver();
    TrackEnded();
    EXPECT_EQ(g_started, (std::vector<std::string>{"media:1.wav"}));

    // An MP3 track: stopped and closed; the timer finds nothing to report.
    StartMusicList(Files({"a.mp3", "b.mp3"}), false, true);
    FakeDecoder().calls.clear();
    EndShowMusic();
    EXPECT_EQ(FakeDecoder().calls, (std::vector<std::string>{"Stop", "Close"}));
    FakeDecoder().calls.clear();
    FakeDecoder().Finish();
    platform.Advance(5000);
    TrackEnded();
    EXPECT_TRUE(FakeDecoder().calls.empty());
    EXPECT_EQ(g_started, (std::vector<std::string>{"media:1.wav", "mpeg:a.mp3"}));
}

TEST_F(PlaylistTest, AStartingListIsNotMovedOnByTheOldTracksStop)
{
    StartMusicList(Files({"1.wav", "2.wav"}), false, false);
    StartMusicList(Files({"3.wav", "4.wav"}), false, false);
    Media().Deliver();  // the stop notice of 1.wav arrives after 3.wav started
    EXPECT_EQ(g_started, (std::vector<std::string>{"media:1.wav", "media:3.wav"}));
    EXPECT_EQ(MusicSet.TrackIndex, 0);
}

TEST_F(PlaylistTest, TheShowStartsTheSaversMusicOnlyWithMusicToPlay)
{
    ProgramFolder = "/opt/saver/";
    SaverSetting.PlayMusic = true;
    SaverSetting.RandomMusic = false;
    SaverSetting.LoopMusic = false;
    SaverSetting.MediaPlayerMp3 = true;
    SaverSetting.MusicList.clear();
    StartShowMusic();
    SaverSetting.MusicList = Files({"a.mp3", "b.mp3"});
    SaverSetting.PlayMusic = false;
    StartShowMusic();
    EXPECT_TRUE(g_started.empty());

    SaverSetting.PlayMusic = true;
    StartShowMusic();
    EXPECT_EQ(g_started, (std::vector<std::string>{"media:a.mp3"}));
    // The link's folder first, then the real executable's (the test program's here).
    ASSERT_GE(DecoderFolders.size(), 3u);
    EXPECT_EQ(DecoderFolders[0], "/opt/saver/");
    EXPECT_EQ(DecoderFolders[1], std::string(TEST_BINARY_DIR) + "/");

    SaverSetting.MediaPlayerMp3 = false;
    StartShowMusic();
    EXPECT_EQ(g_started.back(), "mpeg:a.mp3");
    EXPECT_EQ(loader.asked.front(), "/opt/saver/libmpegdll.so");
}

}  // namespace
}  // namespace music
