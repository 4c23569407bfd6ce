#pragma once
// How the show starts and ends its music.
//
// At the start of the show (the window is shown): StartShowMusic, which plays the saver's
// music list when PlayMusic is on and the list is not empty, with its RandomMusic,
// LoopMusic and MediaPlayerMp3 choices; StartMusicList stops what plays, hands a list to
// the playlist and starts its first track.
// At the end (the window closes): EndShowMusic, which empties the list before it stops
// the players, so that the end notices stopping causes start nothing.
#include <string>
#include <vector>

namespace music {

void StartShowMusic();
void StartMusicList(const std::vector<std::string>& list, bool random, bool loop);
void EndShowMusic();

}  // namespace music
