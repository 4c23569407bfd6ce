/*
 * Provides a media player factory that loads the sound module lazily, on its first Create, under a
 * mutex so that concurrent first calls load it once. The module's entry receives the program's
 * current services and returns the module's own factory, to which every Create is then forwarded.
 */
#include "platform/sound_module.h"

#include <mutex>
#include <string>

#include "platform/modules.h"
#include "platform/services.h"

namespace platform {

namespace {

class SoundModulePlayers final : public MediaPlayerFactory {
public:
    std::unique_ptr<TMediaPlayer> Create() override
    {
        const std::lock_guard lock(m_mutex);
        if (!m_players) {
            std::string why;
            if (const auto entry = reinterpret_cast<SoundModuleEntry>(LoadModuleEntry(kSoundModuleFile, kSoundModuleEntry, why)))
                m_players = entry(&Services());
            // Reached with no entry or with an entry that returned null; m_players stays null, so
            // the next Create tries to load again.
            if (!m_players)
                throw NoSoundDevice(std::string("cannot load the media player ") + kSoundModuleFile + " (" +
                                    (why.empty() ? "it made no players" : why) + ")");
        }
        return m_players->Create();
    }

private:
    std::mutex m_mutex;
    MediaPlayerFactory* m_players = nullptr;  // the module's, never freed
};

}  // namespace

void InstallSoundModulePlayers()
{
    // Never destroyed: a player made late at exit still finds it.
    static auto* factory = new SoundModulePlayers;
    Services().mediaPlayers = factory;
}

}  // namespace platform
