#include "music/music_start.h"

#include "config/settings.h"
#include "config/utils.h"
#include "music/playlist.h"

namespace music {

void StartShowMusic()
{
    const TSaverSetting& s = SaverSetting;
    if (!s.PlayMusic || s.MusicList.empty())
        return;
    Mp3ThroughMediaPlayer = s.MediaPlayerMp3;
    if (DecoderFolders.empty()) {
        // The installed library folder, found beside the installed program first, so that
        // an installation moved elsewhere (or made with another prefix) works.
        const std::string realFolder = ExtractFilePath(RealProgramFile());
        DecoderFolders = {ProgramFolder, realFolder,
                          realFolder.empty() ? std::string() : realFolder + IMAGESAVER_DECODER_FROM_PROGRAM,
                          IMAGESAVER_DECODER_FOLDER};
    }
    StartMusicList(s.MusicList, s.RandomMusic, s.LoopMusic);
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
