#pragma once
// The media player for every music file the MPEG player does not take (WAV, OGG,
// FLAC, Opus, MOD, MIDI, and MP3 when the saver asks for it): the platform's player
// (platform/media_player.h), made by the factory installed in the services.
#include <memory>

#include "platform/media_player.h"

namespace music {

using platform::MediaPlayerError;
using platform::NoSoundDevice;
using platform::TMediaPlayer;
using platform::TMPModes;
using enum platform::TMPModes;

// The media player the playlist creates on first use, from the installed factory: the
// product's plays through SDL, tests' is a fake. Without a factory the media player's
// tracks fail to start.
std::unique_ptr<TMediaPlayer> CreateMediaPlayerInstance();

}  // namespace music
