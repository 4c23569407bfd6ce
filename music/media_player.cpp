/*
 * Builds the media player from the factory installed in the platform services, or none.
 */
#include "music/media_player.h"

#include "platform/services.h"

namespace music {

std::unique_ptr<TMediaPlayer> CreateMediaPlayerInstance()
{
    platform::MediaPlayerFactory* players = platform::Services().mediaPlayers;
    return players ? players->Create() : nullptr;
}

}  // namespace music
