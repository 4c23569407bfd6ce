#pragma once
// The music playlist: plays the saver's background music during the show, one track
// after the other, in list order or at random, once through or looping. MP3 files go
// to the MPEG player (TMPEGPlayer, through libmpegdll.so), every other file, and MP3
// too when Mp3ThroughMediaPlayer is set, to the media player (TMediaPlayer). A
// player's end notice starts the next track.
//
// A track that is missing or fails to start is skipped: the next one is tried at
// once, and the music stops only when every entry of the list failed in a row.
//
// GUI thread only: the players' end notices arrive there too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/media_player.h"
#include "music/mpeg_player.h"

namespace music {

struct TMyMusicSet {
    std::unique_ptr<std::vector<std::string>> Files;  // created on first use
    bool RandomOrder = false;
    bool LoopPlay = false;
    std::string CurrentTrack;   // being started or played; empty when none
    int32_t TrackIndex = -1;    // index of CurrentTrack in Files; -1 before the first and after the end
    int32_t PlayedCount = -1;   // random order: tracks drawn so far minus one
};

extern TMyMusicSet MusicSet;
// The players, created on first use, freed by FreeMusicPlayers.
extern std::unique_ptr<TMPEGPlayer> MpegPlayer;
extern std::unique_ptr<TMediaPlayer> MediaPlayer;
// Play MP3 files with the media player too (the setting MediaPlayerMp3).
extern bool Mp3ThroughMediaPlayer;
// Where the MPEG player looks for libmpegdll.so before the system's library search: the
// folder of the program as started (a saver's link), of the real executable, and the
// installed library folder.
extern std::vector<std::string> DecoderFolders;

void SetPlaylist(const std::vector<std::string>& list, bool random, bool loop);
// Empties the list; a later end notice then starts nothing.
void ResetPlaylist();
// Advances CurrentTrack and TrackIndex to the next track, or to none at the end.
void NextTrack();
// Advances to the next track that starts, and plays it. A player that cannot open its
// sound device says so once on stderr and is not asked again (until FreeMusicPlayers).
void PlayTrack();
// Stops whatever plays.
void StopMusic();
// The end-of-track handler of both players.
void TrackEnded();
// At program end, while the platform services are still installed: frees both
// players, ignoring their errors.
void FreeMusicPlayers();

}  // namespace music
