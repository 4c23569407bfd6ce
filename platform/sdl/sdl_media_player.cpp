#include "platform/sdl/sdl_media_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/sdl/gui_notifier.h"
#include "platform/services.h"

namespace platform_sdl {

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kMixerFormats = MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID |
                              MIX_INIT_OPUS;

class SdlMediaPlayer;

// alsa-lib writes each of its errors to stderr itself: on a machine without a sound card
// SDL's ALSA driver leaves a dozen lines there at every open. The playlist says once that
// there is no sound device instead. (This function lies in the program, which never
// unloads, so alsa-lib may keep it for good.)
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL_mixer has one music channel and one finished hook; this is the player it serves.
// The hook holds the mutex while it posts, so a player is never freed under it.
std::mutex g_hookMutex;
SdlMediaPlayer* g_hookOwner = nullptr;  // guarded by g_hookMutex

class SdlMediaPlayer final : public platform::TMediaPlayer {
public:
    SdlMediaPlayer() : m_notifier([this](uint64_t play) { Deliver(play); }) {}

    ~SdlMediaPlayer() override
    {
        CloseMusic();
        if (m_audioOpen) {
            Mix_HookMusicFinished(nullptr);
            {
                std::lock_guard lock(g_hookMutex);
                if (g_hookOwner == this)
                    g_hookOwner = nullptr;
            }
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    void Open() override
    {
        CloseMusic();
        OpenAudio();
        m_music = Mix_LoadMUS(FileName.c_str());
        if (!m_music)
            throw platform::MediaPlayerError(std::string("Cannot open ") + FileName + ": " + Mix_GetError());
    }

    void Close() override { CloseMusic(); }

    void Play() override
    {
        if (!m_music)
            throw platform::MediaPlayerError("No file is open");
        // The earlier play ends here, its notice raised under its own number; a notice
        // of it that arrives later no longer counts.
        Mix_HaltMusic();
        ++m_play;
        if (Mix_PlayMusic(m_music, 0) != 0)
            throw platform::MediaPlayerError(std::string("Cannot play ") + FileName + ": " + Mix_GetError());
    }

    void Stop() override
    {
        // Halting runs the finished hook here: that notice reports the stop.
        if (m_music)
            Mix_HaltMusic();
    }

    platform::TMPModes Mode() override
    {
        if (!m_music)
            return platform::mpNotReady;
        return Mix_PlayingMusic() ? platform::mpPlaying : platform::mpStopped;
    }

    // Called by SDL_mixer on its audio thread, or on the GUI thread inside Mix_HaltMusic.
    void MusicFinished() { m_notifier.Post(m_play.load()); }

private:
    void OpenAudio()
    {
        if (m_audioOpen)
            return;
        // SDL would take SIGINT and SIGTERM for a quit event nobody reads: the program
        // ends on them itself.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        snd_lib_error_set_handler(SilentAlsaError);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw platform::NoSoundDevice(std::string("No sound: ") + SDL_GetError());
        Mix_Init(kMixerFormats);  // the formats whose decoders load; the others stay unplayable
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            std::string why = Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw platform::NoSoundDevice("No sound device: " + why);
        }
        if (!std::getenv("SDL_SOUNDFONTS") && std::filesystem::exists(kSoundFont))
            Mix_SetSoundFonts(kSoundFont);
        {
            std::lock_guard lock(g_hookMutex);
            g_hookOwner = this;
        }
        Mix_HookMusicFinished([] {
            std::lock_guard lock(g_hookMutex);
            if (g_hookOwner)
                g_hookOwner->MusicFinished();
        });
        m_audioOpen = true;
    }

    void CloseMusic()
    {
        if (!m_music)
            return;
        Mix_HaltMusic();
        ++m_play;  // a closed play notifies nothing, not even of the halt above
        Mix_FreeMusic(m_music);
        m_music = nullptr;
    }

    void Deliver(uint64_t play)
    {
        if (play == m_play.load() && OnNotify)
            OnNotify();
    }

    Mix_Music* m_music = nullptr;
    bool m_audioOpen = false;
    std::atomic<uint64_t> m_play{0};
    GuiNotifier m_notifier;  // last: stops before the rest goes
};

}  // namespace

std::unique_ptr<platform::TMediaPlayer> CreateSdlMediaPlayer()
{
    return std::make_unique<SdlMediaPlayer>();
}

void InstallSdlMediaPlayers()
{
    class Factory final : public platform::MediaPlayerFactory {
        std::unique_ptr<platform::TMediaPlayer> Create() override { return CreateSdlMediaPlayer(); }
    };
    // Never destroyed: a player made late at exit still finds it.
    static auto* factory = new Factory;
    platform::Services().mediaPlayers = factory;
}

}  // namespace platform_sdl
