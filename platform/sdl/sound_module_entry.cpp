// The media player module's one export (platform/sound_module.h): the program's services
// copied into the module's own, and the SDL media players' factory.
#include "platform/sdl/sdl_media_player.h"
#include "platform/services.h"
#include "platform/sound_module.h"

extern "C" __attribute__((visibility("default"))) platform::MediaPlayerFactory* imagesaver_sound_players(
    const platform::ServiceSet* services)
{
    platform::InstallServices(*services);
    platform_sdl::InstallSdlMediaPlayers();
    return platform::Services().mediaPlayers;
}
