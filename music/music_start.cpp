#include "music/music_start.h"

#include "config/media_sources.h"
#include "config/settings.h"
#include "music/playlist.h"

namespace music {

void InstallMusic()
{
    SetMusicStarter([](const std::vector<std::string>& list, bool random, bool loop) {
        // The settings are loaded by now: the program's folder is known.
        if (DecoderFolder.empty())
            DecoderFolder = ProgramFolder;
        StartMusicList(list, random, loop);
    });
    SetMusicPlayerChoice([](bool mediaPlayerMp3) { Mp3ThroughMediaPlayer = mediaPlayerMp3; });
}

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
