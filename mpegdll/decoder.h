#pragma once
// The one stream of libmpegdll.so: libmpg123 decodes, the output (output.h) plays it on
// the sound device or writes it to a WAV file, a playback thread of its own feeds the one
// from the other.
//
// Every method is called from the caller's thread (one at a time, as the exports are);
// the playback thread touches the decoder and the output only while it runs, and every
// method that needs them stops it first. Methods return an MpegError code.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "mpegdll/mpegdll.h"
#include "mpegdll/output.h"

struct mpg123_handle_struct;

namespace mpegdll {

struct StreamCallbacks {
    MpegOpenStreamProc open = nullptr;
    MpegCloseStreamProc close = nullptr;
    MpegRestartStreamProc restart = nullptr;
    MpegReadStreamProc read = nullptr;
    MpegSeekStreamProc seek = nullptr;
    MpegGetStreamSizeProc size = nullptr;
    void* player = nullptr;
    void* context = nullptr;
    bool nonseekable = false;
};

class Decoder {
public:
    ~Decoder();

    int Init();
    void Deinit();
    int OpenFile(const char* name);
    int OpenStream(const StreamCallbacks& callbacks);
    int Close();
    void SetOutputDevice(int32_t device, const char* fileName);
    void SetPriority(int32_t priority) { m_priority = priority; }
    int Play(int32_t startPos, int32_t endPos, uint8_t* endReached);
    int Pause(bool pause);
    int Stop();
    int Restart();
    int Seek(int32_t pos);
    void ResetPlayerMode();

    int32_t Mode() const { return m_mode.load(); }
    int32_t CurrentPos() const;
    int32_t Length() const { return m_lengthMs; }
    int32_t Frequency() const { return static_cast<int32_t>(m_rate); }
    int32_t Bitrate() const { return m_bitrate; }
    int32_t Layer() const { return m_layer; }
    bool Ready() const { return m_mh && m_output.Ready(); }

    // The stream's reader, called by libmpg123 on the playback thread.
    long ReadStream(void* buffer, size_t count);
    long SeekStream(long offset, int whence);

private:
    int AfterOpen();
    int StartOutput();
    void StartThread();
    void StopThread();
    void Run();
    int64_t MsToSamples(int32_t ms) const { return static_cast<int64_t>(ms) * m_rate / 1000; }

    mpg123_handle_struct* m_mh = nullptr;
    Output m_output;

    bool m_opened = false;
    bool m_fresh = false;  // opened and not played yet: at its start
    bool m_fromStream = false;
    StreamCallbacks m_stream;
    long m_rate = 0;
    int m_channels = 0;
    int32_t m_lengthMs = 0;
    int32_t m_bitrate = 0;
    int32_t m_layer = 0;

    int32_t m_device = MPEG_DEVICE_WAVEMAPPER;
    std::string m_outFile;
    int32_t m_priority = 0;

    int64_t m_startSample = 0;
    int64_t m_endSample = 0;  // 0: to the end
    uint8_t* m_endReached = nullptr;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;  // guarded by m_mutex
    bool m_pauseRequested = false; // guarded by m_mutex
    std::atomic<int32_t> m_mode{MPEG_MODE_CLOSED};
    std::atomic<int64_t> m_playedSamples{0};
};

}  // namespace mpegdll
