#pragma once
// The media player on SDL2_mixer. Stands in for the MCI media player: plays WAV, OGG,
// FLAC, Opus, MOD and MP3 files, and MIDI through FluidSynth with the General MIDI
// sound font of timgm6mb-soundfont.
//
// Sound opens with the first file; without a sound device Open throws and the player
// stays silent. SDL_AUDIODRIVER=dummy plays into the void, =disk into SDL_DISKAUDIOFILE.
// SDL reports the end of the music on its audio thread; the notice reaches OnNotify on
// the GUI thread through platform::GuiThread.
#include <memory>

#include "platform/media_player.h"

namespace platform_sdl {

std::unique_ptr<platform::TMediaPlayer> CreateSdlMediaPlayer();
// Installs the factory of SDL media players in the services.
void InstallSdlMediaPlayers();

}  // namespace platform_sdl
