#pragma once
// The media player for every music file the MPEG player does not take (WAV, OGG,
// FLAC, Opus, MOD, MIDI, and MP3 when the saver asks for it). Stands in for the MCI
// media player (TMediaPlayer); platform/sdl implements it with SDL2_mixer.
//
// Threading: created, used and destroyed on the GUI thread. OnNotify runs on the GUI
// thread, never on the sound system's own: once when the play command completes,
// whether the file played to its end or playback was stopped. A play replaced by
// Close or a new Play notifies nothing.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace music {

// The MCI modes; only mpPlaying is told apart by the playlist.
enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

class MediaPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMediaPlayer {
public:
    virtual ~TMediaPlayer() = default;

    std::string FileName;
    std::function<void()> OnNotify;

    // Each throws MediaPlayerError on failure (file missing or unreadable, no sound device).
    virtual void Open() = 0;   // opens FileName
    virtual void Close() = 0;  // closes what is open; nothing open is fine
    virtual void Play() = 0;   // plays the open file from its start
    virtual void Stop() = 0;
    virtual TMPModes Mode() = 0;
};

using MediaPlayerFactory = std::function<std::unique_ptr<TMediaPlayer>()>;

// The media player the playlist creates on first use: the product installs the SDL
// one, tests a fake. Without a factory the media player's tracks fail to start.
void SetMediaPlayerFactory(MediaPlayerFactory factory);
std::unique_ptr<TMediaPlayer> CreateMediaPlayerInstance();

}  // namespace music
