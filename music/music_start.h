#pragma once
// How the show starts and ends its music.
//
// InstallMusic, once at program start, registers the playlist with the settings layer:
// StartBackgroundMusic then runs StartMusicList, and reading the settings hands
// MediaPlayerMp3 to Mp3ThroughMediaPlayer.
// At the start of the show (the window is shown): StartMusicList with the music list and
// the settings RandomMusic and LoopMusic; it stops what plays, hands the list to the
// playlist and starts its first track.
// At the end (the window closes): EndShowMusic, which empties the list before it stops
// the players, so that the end notices stopping causes start nothing.
#include <string>
#include <vector>

namespace music {

void InstallMusic();
void StartMusicList(const std::vector<std::string>& list, bool random, bool loop);
void EndShowMusic();

}  // namespace music
