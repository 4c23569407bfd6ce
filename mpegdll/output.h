#pragma once
// Where the samples of the one stream go: a libout123 module (the sound device, one named
// by IMAGESAVER_MPEG_OUTPUT, or the WAV file of the PCM-file device), or the WAV file the
// show's tracks are appended to (IMAGESAVER_MPEG_OUTPUT=wav:FILE, wav_append.h).
//
// Open, Drop and Deinit run on the caller's thread while no playback thread runs; Play,
// Pause, Continue and Finish on the playback thread while it runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mpegdll/wav_append.h"

struct out123_struct;

namespace mpegdll {

struct SampleFormat {
    long rate = 0;     // 0: any
    int channels = 0;
};

class Output {
public:
    ~Output() { Deinit(); }

    bool Init();
    void Deinit();
    bool Ready() const { return m_ao != nullptr; }

    // Opens the device for 16-bit samples: device is one of the MPEG_DEVICE codes, file
    // the PCM file's name. Without IMAGESAVER_MPEG_OUTPUT the sound systems are tried one
    // at a time (pulse, alsa, oss, jack); false when none opens.
    bool Open(int32_t device, const std::string& file, long rate, int channels);
    bool IsOpen() const { return m_open != Sink::None; }
    // False when the device failed: the track ends there.
    bool Play(const unsigned char* samples, size_t bytes);
    void Pause();
    void Continue();
    void Finish();  // the natural end: what is buffered plays out, then the device closes
    void Drop();    // a stop: the device closes at once

    // The format every stream must be decoded to when the output takes one only (the
    // appended WAV file, once its first track fixed it); rate 0 when any will do.
    SampleFormat RequiredFormat() const;

private:
    enum class Sink { None, Module, Appended };
    bool OpenModule(const char* module, const char* file, long rate, int channels);
    void CloseModule(bool drain);

    out123_struct* m_ao = nullptr;
    Sink m_open = Sink::None;
    WavAppendFile m_appended;
};

}  // namespace mpegdll
