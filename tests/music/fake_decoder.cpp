/*
 * Implements the decoder library's exports as plain functions over one global scripted state, so
 * player tests run without loading any real library. Each export logs itself through Called, which
 * also sets lastError from the failures script, and calls that change the mode do so only when no
 * error was scripted. FakeLibrary serves these functions by name unless the name is listed as
 * missing, and FakeDecoderLoader hands out a new FakeLibrary for each accepted load, recording
 * each path it is asked for.
 */
#include "tests/music/fake_decoder.h"

#include <map>

#include "mpegdll/mpegdll.h"

namespace testing_music {

namespace {

// The single state every export reads and writes; ResetFakeDecoder replaces it wholesale.
FakeDecoderState g_state;

// Records a call and sets LastError as the script says.
void Called(const std::string& name, const std::string& detail = "")
{
    // A detail is joined with a colon: Open with /music/a.mp3 logs "Open:/music/a.mp3", and onCall
    // sees that same string.
    g_state.calls.push_back(detail.empty() ? name : name + ":" + detail);
    if (g_state.onCall)
        g_state.onCall(g_state.calls.back());
    // Cleared first so a code from an earlier call does not linger; if a name appears twice in
    // failures, the last matching entry wins.
    g_state.lastError = 0;
    for (const auto& [call, code] : g_state.failures)
        if (call == name)
            g_state.lastError = code;
}

int32_t Init()
{
    Called("init");
    // A failed init sets lastError to initError, overriding whatever the failures script gave for
    // "init".
    if (!g_state.initSucceeds)
        g_state.lastError = g_state.initError;
    return g_state.initSucceeds ? 0x101 : 0x100;  // only the low byte counts
}
void Deinit() { Called("deinit"); }
void Open(const char* name, int32_t fromStream, MpegOpenStreamProc, MpegCloseStreamProc, MpegRestartStreamProc,
          MpegReadStreamProc, MpegSeekStreamProc, MpegGetStreamSizeProc, void*)
{
    Called("Open", fromStream ? "<stream>" : (name ? name : "<null>"));
    if (!g_state.lastError)
        g_state.mode = MPEG_MODE_STOPPED;
}
void Pause(int32_t resume)
{
    Called("Pause", std::to_string(resume));
    if (!g_state.lastError)
        g_state.mode = resume ? MPEG_MODE_PLAYING : MPEG_MODE_PAUSED;
}
void Restart()
{
    Called("Restart");
    if (!g_state.lastError)
        g_state.mode = MPEG_MODE_PLAYING;
}
void Stop()
{
    Called("Stop");
    if (!g_state.lastError)
        g_state.mode = MPEG_MODE_STOPPED;
}
void SetPriority(int32_t priority)
{
    Called("SetPriority", std::to_string(priority));
    g_state.priority = priority;
}
void SetOutputDevice(int32_t device, const char* file)
{
    Called("SetOutputDevice", std::to_string(device));
    g_state.device = device;
    g_state.outFile = file ? file : "";
}
int32_t Play(int32_t startPos, int32_t endPos, uint8_t* endReached)
{
    Called("Play", std::to_string(startPos) + "," + std::to_string(endPos));
    // The pointer is kept so Finish can set the byte later; a non-zero playResult leaves the mode
    // unchanged even when no error code is set.
    g_state.endReached = endReached;
    if (!g_state.lastError && g_state.playResult == 0)
        g_state.mode = MPEG_MODE_PLAYING;
    return g_state.playResult;
}
void Close()
{
    Called("Close");
    // Close sets the mode even when an error was scripted for it.
    g_state.mode = MPEG_MODE_CLOSED;
}
int32_t GetFrequency() { return 44100; }
int32_t GetBitrate() { return 128; }
int32_t GetLayer() { return 3; }
int32_t GetPlayerMode()
{
    // Unlike the other calls this one is not logged and clears lastError, so polling the mode
    // never shows up in calls.
    g_state.lastError = 0;
    return g_state.mode;
}
int32_t GetCurrentPos()
{
    Called("GetCurrentPos");
    return g_state.position;
}
int32_t GetLength()
{
    Called("GetLength");
    return g_state.length;
}
void ResetPlayerMode() {}
int32_t Seek(int32_t) { return 0; }
int32_t LastError() { return g_state.lastError; }

const std::map<std::string, void*>& Exports()
{
    static const std::map<std::string, void*> exports = {
        {"init", reinterpret_cast<void*>(&Init)},
        {"deinit", reinterpret_cast<void*>(&Deinit)},
        {"Open", reinterpret_cast<void*>(&Open)},
        {"Pause", reinterpret_cast<void*>(&Pause)},
        {"Restart", reinterpret_cast<void*>(&Restart)},
        {"Stop", reinterpret_cast<void*>(&Stop)},
        {"SetPriority", reinterpret_cast<void*>(&SetPriority)},
        {"SetOutputDevice", reinterpret_cast<void*>(&SetOutputDevice)},
        {"Play", reinterpret_cast<void*>(&Play)},
        {"Close", reinterpret_cast<void*>(&Close)},
        {"GetFrequency", reinterpret_cast<void*>(&GetFrequency)},
        {"GetBitrate", reinterpret_cast<void*>(&GetBitrate)},
        {"GetLayer", reinterpret_cast<void*>(&GetLayer)},
        {"GetPlayerMode", reinterpret_cast<void*>(&GetPlayerMode)},
        {"GetCurrentPos", reinterpret_cast<void*>(&GetCurrentPos)},
        {"GetLength", reinterpret_cast<void*>(&GetLength)},
        {"ResetPlayerMode", reinterpret_cast<void*>(&ResetPlayerMode)},
        {"Seek", reinterpret_cast<void*>(&Seek)},
        {"LastError", reinterpret_cast<void*>(&LastError)},
    };
    return exports;
}

class FakeLibrary final : public platform::Library {
public:
    void* Symbol(const std::string& name) override
    {
        // A missing export answers null before the table is consulted, which is how tests make the
        // player refuse the library.
        if (g_state.missingExports.count(name))
            return nullptr;
        auto it = Exports().find(name);
        return it == Exports().end() ? nullptr : it->second;
    }
};

}  // namespace

void FakeDecoderState::Finish()
{
    mode = MPEG_MODE_ENDED;
    // The position jumps to the length, so a later GetCurrentPos reports the whole track.
    position = length;
    if (endReached)
        *endReached = 1;
}

FakeDecoderState& FakeDecoder()
{
    return g_state;
}

void ResetFakeDecoder()
{
    g_state = FakeDecoderState{};
}

std::unique_ptr<platform::Library> FakeDecoderLoader::Load(const std::string& pathOrName)
{
    asked.push_back(pathOrName);
    // refuseAll overrides accepted; with accepted empty, every path that is not refused gets a new
    // library.
    if (refuseAll || (!accepted.empty() && !accepted.count(pathOrName)))
        return nullptr;
    return std::make_unique<FakeLibrary>();
}

}  // namespace testing_music
