#include "music/music_start.h"

#include "music/playlist.h"

namespace music {

void StartMusicList(const std::vector<std::string>& list, bool random, bool loop)
{
    StopMusic();
    SetPlaylist(list, random, loop);
    PlayTrack();
}

void EndShowMusic()
{
    ResetPlaylist();
    StopMusic();
}

}  // namespace music
