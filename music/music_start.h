#pragma once
// How the show starts and ends its music.
//
// At the start (the window is shown): StartMusicList with the music list and the
// settings RandomMusic and LoopMusic; it stops what plays, hands the list to the
// playlist and starts its first track. Register it as the settings' music starter.
// At the end (the window closes): EndShowMusic, which empties the list before it
// stops the players, so that the end notices stopping causes start nothing.
#include <string>
#include <vector>

namespace music {

void StartMusicList(const std::vector<std::string>& list, bool random, bool loop);
void EndShowMusic();

}  // namespace music
