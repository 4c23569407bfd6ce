#pragma once
// The media player's module: the SDL media player (platform/sdl) built into a loadable
// module of its own (imagesaver-sound.so), with SDL2_mixer and the forty libraries it brings
// (FluidSynth, PulseAudio, JACK, the codecs). A show without music never loads them; the
// first media player made loads the module, once, as the program's other modules are found
// (platform/modules.h).
#include "platform/media_player.h"

namespace platform {

struct ServiceSet;

inline constexpr const char* kSoundModuleFile = "imagesaver-sound.so";
// The module's one export: MediaPlayerFactory* (const ServiceSet* services). The module
// keeps a copy of the program's services (its code reaches the GUI thread through them)
// and hands out its factory, which lives as long as the process.
inline constexpr const char* kSoundModuleEntry = "imagesaver_sound_players";
using SoundModuleEntry = MediaPlayerFactory* (*)(const ServiceSet* services);

// Installs, as the services' media player factory, one that loads the module on its first
// Create and hands the players out from there. When the module cannot be loaded, Create
// throws NoSoundDevice naming it and why: the music is silent, as without a sound device.
void InstallSoundModulePlayers();

}  // namespace platform
