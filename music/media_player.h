#pragma once
// The media player for every music file the MPEG player does not take (WAV, OGG,
// FLAC, Opus, MOD, MIDI, and MP3 when the saver asks for it): the platform's player
// (platform/media_player.h), created through the factory the product installs.
#include <functional>
#include <memory>

#include "platform/media_player.h"

namespace music {

using platform::MediaPlayerError;
using platform::TMediaPlayer;
using platform::TMPModes;
using enum platform::TMPModes;

using MediaPlayerFactory = std::function<std::unique_ptr<TMediaPlayer>()>;

// The media player the playlist creates on first use: the product installs the SDL
// one, tests a fake. Without a factory the media player's tracks fail to start.
void SetMediaPlayerFactory(MediaPlayerFactory factory);
std::unique_ptr<TMediaPlayer> CreateMediaPlayerInstance();

}  // namespace music
