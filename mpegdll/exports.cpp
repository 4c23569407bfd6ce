// The 19 exports of libmpegdll.so. Each clears "LastError" and records the code of
// its own failure, so that "LastError" is 0 after every call that succeeded.
#include "mpegdll/decoder.h"
#include "mpegdll/mpegdll.h"

// Gives each export its plain C name and default visibility outside the library.
#define MPEGDLL_API extern "C" __attribute__((visibility("default")))

namespace {

mpegdll::Decoder& TheDecoder()
{
    // Built on first use and destroyed at exit, when its destructor runs Deinit.
    static mpegdll::Decoder decoder;
    return decoder;
}

// One value for all exports, which the interface calls from a single thread.
int g_lastError = MPEG_ERROR_NONE;

// Runs a call that needs init to have succeeded and records its result.
template <typename Call>
void Checked(Call call)
{
    // Without a successful init, every checked call records INTERNAL and leaves the decoder
    // untouched.
    g_lastError = TheDecoder().Ready() ? call(TheDecoder()) : MPEG_ERROR_INTERNAL;
}

}  // namespace

MPEGDLL_API int32_t init(void)
{
    g_lastError = TheDecoder().Init();
    // Returns 1 or 0, the non-zero low byte the interface expects on success.
    return g_lastError == MPEG_ERROR_NONE ? 1 : 0;
}

MPEGDLL_API void deinit(void)
{
    TheDecoder().Deinit();
    g_lastError = MPEG_ERROR_NONE;
}

MPEGDLL_API void Open(const char* name, int32_t fromStream, MpegOpenStreamProc open,
                      MpegCloseStreamProc close, MpegRestartStreamProc restart,
                      MpegReadStreamProc read, MpegSeekStreamProc seek,
                      MpegGetStreamSizeProc size, void* player)
{
    Checked([&](mpegdll::Decoder& d) {
        // A zero fromStream opens the named file and ignores the callbacks.
        if (!fromStream)
            return d.OpenFile(name);
        mpegdll::StreamCallbacks callbacks;
        callbacks.open = open;
        callbacks.close = close;
        callbacks.restart = restart;
        callbacks.read = read;
        callbacks.seek = seek;
        callbacks.size = size;
        callbacks.player = player;
        return d.OpenStream(callbacks);
    });
}

MPEGDLL_API void Pause(int32_t resume)
{
    // A resume of 0 pauses and any other value resumes.
    Checked([&](mpegdll::Decoder& d) { return d.Pause(resume == 0); });
}

MPEGDLL_API void Restart(void)
{
    Checked([](mpegdll::Decoder& d) { return d.Restart(); });
}

MPEGDLL_API void Stop(void)
{
    Checked([](mpegdll::Decoder& d) { return d.Stop(); });
}

MPEGDLL_API void SetPriority(int32_t priority)
{
    // Kept for the interface: the playback thread runs at the caller's priority.
    TheDecoder().SetPriority(priority);
    g_lastError = MPEG_ERROR_NONE;
}

MPEGDLL_API void SetOutputDevice(int32_t device, const char* fileName)
{
    TheDecoder().SetOutputDevice(device, fileName);
    // Stored even before init and used by the next Play.
    g_lastError = MPEG_ERROR_NONE;
}

MPEGDLL_API int32_t Play(int32_t startPos, int32_t endPos, uint8_t* endReached)
{
    Checked([&](mpegdll::Decoder& d) { return d.Play(startPos, endPos, endReached); });
    // Returns the same code LastError will report.
    return g_lastError;
}

MPEGDLL_API void Close(void)
{
    Checked([](mpegdll::Decoder& d) { return d.Close(); });
}

MPEGDLL_API int32_t GetFrequency(void)
{
    // The getters skip the Ready check and only read the decoder's fields.
    g_lastError = MPEG_ERROR_NONE;
    return TheDecoder().Frequency();
}

MPEGDLL_API int32_t GetBitrate(void)
{
    g_lastError = MPEG_ERROR_NONE;
    return TheDecoder().Bitrate();
}

MPEGDLL_API int32_t GetLayer(void)
{
    g_lastError = MPEG_ERROR_NONE;
    return TheDecoder().Layer();
}

MPEGDLL_API int32_t GetPlayerMode(void)
{
    g_lastError = MPEG_ERROR_NONE;
    // This is how the caller sees ENDED, the same end the Play byte reports.
    return TheDecoder().Mode();
}

MPEGDLL_API int32_t GetCurrentPos(void)
{
    g_lastError = MPEG_ERROR_NONE;
    return TheDecoder().CurrentPos();
}

MPEGDLL_API int32_t GetLength(void)
{
    g_lastError = MPEG_ERROR_NONE;
    return TheDecoder().Length();
}

MPEGDLL_API void ResetPlayerMode(void)
{
    TheDecoder().ResetPlayerMode();
    g_lastError = MPEG_ERROR_NONE;
}

MPEGDLL_API int32_t Seek(int32_t pos)
{
    Checked([&](mpegdll::Decoder& d) { return d.Seek(pos); });
    // Returns the same code LastError will report.
    return g_lastError;
}

MPEGDLL_API int32_t LastError(void)
{
    // Reading does not clear it: the value stays until the next export runs.
    return g_lastError;
}
