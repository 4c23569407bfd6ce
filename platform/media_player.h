#pragma once
// A player for music files, standing in for the MCI media player (TMediaPlayer).
// platform/sdl implements it with SDL2_mixer; the music layer's playlist drives it.
//
// Threading: created, used and destroyed on the GUI thread. OnNotify runs on the GUI
// thread, never on the sound system's own: once when the play command completes,
// whether the file played to its end or playback was stopped. A play replaced by
// Close or a new Play notifies nothing.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

// The MCI modes; only mpPlaying is told apart by the playlist.
enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

class MediaPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No sound device could be opened (none there, or a broken one): no track will play.
class NoSoundDevice : public MediaPlayerError {
public:
    using MediaPlayerError::MediaPlayerError;
};

class TMediaPlayer {
public:
    virtual ~TMediaPlayer() = default;

    std::string FileName;
    std::function<void()> OnNotify;

    // Each throws MediaPlayerError on failure (file missing or unreadable), NoSoundDevice
    // when the sound device cannot be opened.
    virtual void Open() = 0;   // opens FileName
    virtual void Close() = 0;  // closes what is open; nothing open is fine
    virtual void Play() = 0;   // plays the open file from its start
    virtual void Stop() = 0;
    virtual TMPModes Mode() = 0;
};

// Makes the media players: the product's play through SDL (platform/sdl), tests install a
// fake. Installed in the services; called on the GUI thread, and the caller owns the player.
class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    virtual std::unique_ptr<TMediaPlayer> Create() = 0;
};

}  // namespace platform
