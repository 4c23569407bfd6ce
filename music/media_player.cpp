#include "music/media_player.h"

namespace music {

namespace {

MediaPlayerFactory& Factory()
{
    static MediaPlayerFactory factory;
    return factory;
}

}  // namespace

void SetMediaPlayerFactory(MediaPlayerFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<TMediaPlayer> CreateMediaPlayerInstance()
{
    return Factory() ? Factory()() : nullptr;
}

}  // namespace music
