#include "music/playlist.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "base/ascii.h"
#include "base/file_extension.h"
#include "platform/random.h"

namespace music {

TMyMusicSet MusicSet;
std::unique_ptr<TMPEGPlayer> MpegPlayer;
std::unique_ptr<TMediaPlayer> MediaPlayer;
bool Mp3ThroughMediaPlayer = false;
std::vector<std::string> DecoderFolders;

namespace {

// With random order and looping, draws may hit the failing entries again and again;
// this bounds the draws of one PlayTrack so that it always returns.
constexpr size_t kDrawsPerEntry = 16;

// A player whose sound device could not be opened is not asked again: on a machine
// without sound every track would try every sound system anew. Said once, whichever
// player found it.
bool g_mpegSilent = false;
bool g_mediaSilent = false;
bool g_saidSilent = false;

void FallSilent(bool& player, const std::string& why)
{
    player = true;
    if (!g_saidSilent)
        std::fprintf(stderr, "imagesaver: no sound device, the music is silent (%s)\n", why.c_str());
    g_saidSilent = true;
}

void CreateMpegPlayer()
{
    MpegPlayer = std::make_unique<TMPEGPlayer>();
    MpegPlayer->Seekable = false;
    MpegPlayer->FromStream = false;
    MpegPlayer->SetPlayerPriority(TPlayPriority::Normal);
    MpegPlayer->UseTimer = true;
    MpegPlayer->SetTimerFreq(1000);
    MpegPlayer->AutoPlay = false;
    MpegPlayer->SetOutputDevice(TOutputDevice::wavemapper);
    MpegPlayer->StartPos = 0;
    MpegPlayer->EndPos = 0;
    MpegPlayer->PathToDLL.clear();
    MpegPlayer->SearchFolders = DecoderFolders;
    MpegPlayer->OnPlayEnd = [](TMPEGPlayer&) { TrackEnded(); };
}

void CreateMediaPlayer()
{
    MediaPlayer = CreateMediaPlayerInstance();
    if (MediaPlayer)
        MediaPlayer->OnNotify = TrackEnded;
}

bool PlayWithMpegPlayer(const std::string& file)
{
    try {
        if (!MpegPlayer) {
            // A library that fails to load leaves the player unbound; it is not tried again.
            CreateMpegPlayer();
            try {
                MpegPlayer->LoadDecoder();
            } catch (const std::exception& error) {
                // Said once: a library that fails to load is not tried again, and every
                // MP3 track is skipped from now on.
                std::fprintf(stderr, "imagesaver: MP3 tracks are skipped: %s (%s)\n", error.what(), MPEGLibraryName);
                throw;
            }
        }
        MpegPlayer->SetStreamName(file);
        MpegPlayer->Open();
        MpegPlayer->Play();
        return true;
    } catch (const TMPEGError& error) {
        if (error.ErrorCode == mpegOutputFailure)
            FallSilent(g_mpegSilent, std::string("MP3: ") + error.what());
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool PlayWithMediaPlayer(const std::string& file)
{
    try {
        if (!MediaPlayer)
            CreateMediaPlayer();
        if (!MediaPlayer)
            return false;
        MediaPlayer->Close();
        MediaPlayer->FileName = file;
        MediaPlayer->Open();
        MediaPlayer->Play();
        return true;
    } catch (const NoSoundDevice& error) {
        FallSilent(g_mediaSilent, error.what());
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

void StopMpegPlayer()
{
    try {
        if (MpegPlayer && MpegPlayer->GetPlayerMode() == MPEG_MODE_PLAYING) {
            MpegPlayer->Stop();
            MpegPlayer->Close();
        }
    } catch (const std::exception&) {
    }
}

void StopMediaPlayer()
{
    try {
        if (MediaPlayer && MediaPlayer->Mode() == mpPlaying) {
            MediaPlayer->Stop();
            MediaPlayer->Close();
        }
    } catch (const std::exception&) {
    }
}

// Starts CurrentTrack on the player its extension asks for; false when the file is
// missing or its player fails to start it.
bool StartCurrentTrack()
{
    const std::string& file = MusicSet.CurrentTrack;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    if (UpperAscii(ExtractFileExt(file)) != ".MP3" || Mp3ThroughMediaPlayer)
        return !g_mediaSilent && PlayWithMediaPlayer(file);
    return !g_mpegSilent && PlayWithMpegPlayer(file);
}

}  // namespace

void SetPlaylist(const std::vector<std::string>& list, bool random, bool loop)
{
    if (!MusicSet.Files)
        MusicSet.Files = std::make_unique<std::vector<std::string>>();
    *MusicSet.Files = list;
    MusicSet.RandomOrder = random;
    MusicSet.LoopPlay = loop;
    platform::Rng().Randomize();
    MusicSet.CurrentTrack.clear();
    MusicSet.TrackIndex = -1;
    MusicSet.PlayedCount = -1;
}

void ResetPlaylist()
{
    if (MusicSet.Files)
        MusicSet.Files->clear();
    MusicSet.CurrentTrack.clear();
    MusicSet.TrackIndex = -1;
    MusicSet.PlayedCount = -1;
}

void NextTrack()
{
    MusicSet.CurrentTrack.clear();
    if (!MusicSet.Files || MusicSet.Files->empty())
        return;
    const auto n = static_cast<int32_t>(MusicSet.Files->size());
    if (MusicSet.RandomOrder) {
        // Without looping exactly n draws are made (repeats allowed), then the music ends.
        ++MusicSet.PlayedCount;
        MusicSet.TrackIndex = MusicSet.LoopPlay || n > MusicSet.PlayedCount ? platform::Rng().Next(n) : -1;
    } else if (MusicSet.TrackIndex == -1) {
        MusicSet.TrackIndex = 0;
    } else if (++MusicSet.TrackIndex >= n) {
        MusicSet.TrackIndex = MusicSet.LoopPlay ? 0 : -1;
    }
    if (MusicSet.TrackIndex != -1) {
        MusicSet.CurrentTrack = (*MusicSet.Files)[MusicSet.TrackIndex];
    } else {
        MusicSet.CurrentTrack.clear();
        MusicSet.PlayedCount = -1;
    }
}

void PlayTrack()
{
    const size_t n = MusicSet.Files ? MusicSet.Files->size() : 0;
    std::set<int32_t> failedInARow;
    for (size_t draws = 1;; ++draws) {
        NextTrack();
        if (MusicSet.CurrentTrack.empty() || StartCurrentTrack())
            return;
        failedInARow.insert(MusicSet.TrackIndex);
        if (failedInARow.size() >= n || draws >= kDrawsPerEntry * n) {
            // Nothing in the list will play: fall silent instead of trying for ever.
            MusicSet.CurrentTrack.clear();
            MusicSet.TrackIndex = -1;
            MusicSet.PlayedCount = -1;
            return;
        }
    }
}

void StopMusic()
{
    StopMpegPlayer();
    StopMediaPlayer();
    MusicSet.CurrentTrack.clear();
}

void TrackEnded()
{
    PlayTrack();
}

void FreeMusicPlayers()
{
    try {
        MpegPlayer.reset();
    } catch (...) {
    }
    try {
        MediaPlayer.reset();
    } catch (...) {
    }
    // New players try the sound device again.
    g_mpegSilent = g_mediaSilent = g_saidSilent = false;
}

}  // namespace music
