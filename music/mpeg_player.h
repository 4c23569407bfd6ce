#pragma once
// TMPEGPlayer: plays MP3 files through the decoder library libmpegdll.so, loaded at
// run time (mpegdll/mpegdll.h gives its interface). Opens a named file or a stream
// whose bytes the owner supplies through events, starts, pauses, resumes, restarts
// and stops playback, reports the position on a timer and announces the end.
//
// Threading: every method is called on the GUI thread; the position timer fires
// there. The library plays on a thread of its own and signals the end only by setting
// the EndReached byte, which the next timer tick notices. The stream events
// (OnReadStream, OnSeekStream...) are called on whichever thread the library reads
// from, its playback thread included.
//
// Every failure is thrown as TMPEGError.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mpegdll/mpegdll.h"
#include "music/mpeg_error.h"

namespace platform {
class Library;
class Timer;
}  // namespace platform

namespace music {

enum class TPlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class TOutputDevice { wavemapper, pcmfile };

// The library's file name; LoadDecoder looks for it in PathToDLL, then in each of
// SearchFolders, then through the system's library search.
inline constexpr const char* MPEGLibraryName = "libmpegdll.so";

class TMPEGPlayer {
public:
    TMPEGPlayer();
    // Frees the position timer and closes an open stream, so that the library's thread
    // never writes the EndReached byte, nor calls a stream event, into a freed player. The
    // library stays loaded for the process.
    virtual ~TMPEGPlayer();
    TMPEGPlayer(const TMPEGPlayer&) = delete;
    TMPEGPlayer& operator=(const TMPEGPlayer&) = delete;

    // Published properties.
    bool Seekable = false;  // stored only
    bool FromStream = false;
    bool UseTimer = false;
    bool AutoPlay = false;
    std::string OutFilename;
    std::string PathToDLL;
    int32_t StartPos = 0;
    int32_t EndPos = 0;
    // Searched after PathToDLL, in order, before the system's library search.
    std::vector<std::string> SearchFolders;

    TPlayPriority PlayerPriority() const;
    void SetPlayerPriority(TPlayPriority priority);
    int32_t TimerFreq() const { return m_timerFreq; }
    void SetTimerFreq(int32_t ms);
    const std::string& StreamName() const { return m_streamName; }
    void SetStreamName(const std::string& name);
    TOutputDevice OutputDevice() const;
    void SetOutputDevice(TOutputDevice device);
    int32_t PlayedXTimes() const { return m_playedXTimes; }

    // Stream mode: the owner's stream.
    std::function<void(bool& nonseekable, void*& context)> OnOpenStream;
    std::function<void(void* context)> OnCloseStream;
    std::function<void(void* context, bool& res)> OnRestartStream;
    std::function<void(void* context, int32_t& res)> OnGetStreamSize;
    std::function<void(void* context, int32_t numbytes, int32_t moveMethod, int32_t& res)> OnSeekStream;
    std::function<void(void* context, void* buffer, int32_t toRead, int32_t& bytesRead, bool& res)> OnReadStream;
    // Position report on every timer tick, and the end of playback.
    std::function<void(int32_t pos, int32_t len)> OnPosUpdate;
    std::function<void(TMPEGPlayer& sender)> OnPlayEnd;

    void LoadDecoder();
    void Open();
    void Play();
    void Pause(bool value);
    void Stop();
    void Restart();
    void Close();
    int32_t GetPlayerMode();
    int32_t GetCurrentPos();
    int32_t GetLength();
    // The library's "LastError", or 0 when it is not bound.
    int32_t LastError();
    // The position timer's handler.
    virtual void PositionTick();

    // The state, read only.
    bool Loaded() const { return m_lib != nullptr; }
    bool Opened() const { return m_opened; }
    bool Playing() const { return m_playing; }
    bool Paused() const { return m_paused; }
    platform::Timer* PositionTimer() const { return m_positionTimer.get(); }

private:
    struct EntryPoints {
        MpegInitProc init;
        MpegDeinitProc deinit;
        MpegOpenProc open;
        MpegPauseProc pause;
        MpegRestartProc restart;
        MpegStopProc stop;
        MpegSetPriorityProc setPriority;
        MpegSetOutputDeviceProc setOutputDevice;
        MpegPlayProc play;
        MpegCloseProc close;
        MpegGetFrequencyProc getFrequency;
        MpegGetBitrateProc getBitrate;
        MpegGetLayerProc getLayer;
        MpegGetPlayerModeProc getPlayerMode;
        MpegGetCurrentPosProc getCurrentPos;
        MpegGetLengthProc getLength;
        MpegResetPlayerModeProc resetPlayerMode;
        MpegSeekProc seek;
        MpegLastErrorProc lastError;
    };

    void CheckLibrary() const;
    void CheckError();
    void StartPositionTimer();
    bool BindEntryPoints(platform::Library& library);

    static void OpenStreamCallback(void* player, MpegBool* nonseekable, void** context);
    static void CloseStreamCallback(void* player, void* context);
    static void RestartStreamCallback(void* player, void* context, MpegBool* res);
    static void ReadStreamCallback(void* player, void* context, void* buffer, int32_t count,
                                   int32_t* bytesRead, MpegBool* res);
    static void SeekStreamCallback(void* player, void* context, int32_t numbytes, int32_t moveMethod,
                                   int32_t* res);
    static void GetStreamSizeCallback(void* player, void* context, int32_t* res);

    platform::Library* m_lib = nullptr;  // LibHandle; kept loaded for the process
    EntryPoints m_fn{};
    bool m_opened = false;
    bool m_playing = false;
    bool m_paused = false;
    // Written by the library's playback thread, read here.
    std::atomic<uint8_t> m_endReached{0};
    int32_t m_priorityValue = 0;
    int32_t m_deviceCode = 0;
    int32_t m_streamLength = 0;
    int32_t m_lastErrorCode = 0;
    int32_t m_playedXTimes = 0;
    int32_t m_timerFreq = 0;
    std::string m_streamName;
    std::unique_ptr<platform::Timer> m_positionTimer;
};

}  // namespace music
