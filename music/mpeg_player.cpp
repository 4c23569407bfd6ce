/*
 * Loads the decoder library at run time, binds its entry points into m_fn and drives its open,
 * play, pause, restart, stop and close calls, turning each error it reports into a TMPEGError
 * through CheckError. LoadDecoder must succeed first: it binds the library, calls init and only
 * then sets m_lib, which CheckLibrary tests. Open hands the library a file name, or the static
 * stream callbacks with this player as their context. Play sets the priority and output device,
 * then starts playback and gives the library the address of m_endReached. The timer's PositionTick
 * reports the position and, once that byte is set, stops the timer and calls OnPlayEnd.
 */
#include "music/mpeg_player.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/library.h"
#include "platform/services.h"
#include "platform/timer.h"

namespace music {

// The library gets m_endReached's address as a uint8_t*, which only works if the atomic is a
// single lock-free byte.
static_assert(sizeof(std::atomic<uint8_t>) == 1 && std::atomic<uint8_t>::is_always_lock_free,
              "the library writes the EndReached byte through a plain byte address");

namespace {

struct PriorityNumber {
    TPlayPriority priority;
    int32_t number;
};

// PlayerPriority and SetPlayerPriority search this table in opposite directions, e.g. BelowNormal
// is stored as -1 and -1 reads back as BelowNormal.
constexpr PriorityNumber kPriorities[] = {
    {TPlayPriority::Idle, -15},       {TPlayPriority::Lowest, -2},
    {TPlayPriority::BelowNormal, -1}, {TPlayPriority::Normal, 0},
    {TPlayPriority::AboveNormal, 1},  {TPlayPriority::Highest, 2},
    {TPlayPriority::TimeCritical, 15},
};

// A library once bound stays loaded until the process ends: unloading it under a running
// playback thread would crash, and loading it anew costs more than keeping it.
std::vector<std::unique_ptr<platform::Library>>& LoadedLibraries()
{
    static std::vector<std::unique_ptr<platform::Library>> libraries;
    return libraries;
}

// Copies text into a fixed buffer as the library expects it: zero-terminated, cut to
// the buffer's size less one.
template <size_t N>
void CopyName(char (&buffer)[N], const std::string& text)
{
    // E.g. with N of 260, a 300-character name keeps its first 259 characters and the terminator
    // goes at index 259.
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Recovers the player from the context pointer the library passes back to each stream callback;
// Open hands it this.
TMPEGPlayer& Player(void* player)
{
    return *static_cast<TMPEGPlayer*>(player);
}

}  // namespace

TMPEGPlayer::TMPEGPlayer() = default;

TMPEGPlayer::~TMPEGPlayer()
{
    // The timer's handler captures this, so the timer is freed before anything else.
    m_positionTimer.reset();
    // Calls the library's close directly rather than Close, whose CheckError could throw out of
    // the destructor; it is skipped when nothing is bound or open.
    if (m_lib && m_opened)
        m_fn.close();
}

// A number not in the table reads as Normal; SetPlayerPriority only stores numbers from it.
TPlayPriority TMPEGPlayer::PlayerPriority() const
{
    for (const auto& p : kPriorities)
        if (p.number == m_priorityValue)
            return p.priority;
    return TPlayPriority::Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority priority)
{
    for (const auto& p : kPriorities)
        if (p.priority == priority)
            m_priorityValue = p.number;
    // Before LoadDecoder the value is only stored; Play passes it to the library again each time
    // it starts a stream.
    if (m_lib) {
        m_fn.setPriority(m_priorityValue);
        CheckError();
    }
}

// LoadDecoder takes the timer's interval from this value, so a change after loading does not reach
// the timer; a later nonzero value does not turn UseTimer back on.
void TMPEGPlayer::SetTimerFreq(int32_t ms)
{
    m_timerFreq = ms;
    if (ms == 0)
        UseTimer = false;
}

void TMPEGPlayer::SetStreamName(const std::string& name)
{
    m_streamName = name;
    // Closing makes the next Open or Play open the new name.
    if (m_opened)
        Close();
}

TOutputDevice TMPEGPlayer::OutputDevice() const
{
    // Any nonzero device code reads as pcmfile.
    return m_deviceCode != 0 ? TOutputDevice::pcmfile : TOutputDevice::wavemapper;
}

void TMPEGPlayer::SetOutputDevice(TOutputDevice device)
{
    // With an empty OutFilename pcmfile falls back to the wave mapper, so the file name must be
    // set before this call.
    m_deviceCode = device == TOutputDevice::pcmfile && !OutFilename.empty() ? MPEG_DEVICE_PCMFILE
                                                                             : MPEG_DEVICE_WAVEMAPPER;
}

void TMPEGPlayer::CheckLibrary() const
{
    if (!m_lib)
        throw TMPEGError(MPEGErrorTexts[mpegNotLoaded], mpegNotLoaded);
}

void TMPEGPlayer::CheckError()
{
    // Only positive codes throw; zero and negative results are just kept in m_lastErrorCode.
    m_lastErrorCode = m_fn.lastError();
    if (m_lastErrorCode > 0)
        throw TMPEGError::FromCode(m_lastErrorCode);
}

// Binds all nineteen entry points into a local set and copies it into m_fn only when every one is
// found, so a partly matching library leaves m_fn as it was.
bool TMPEGPlayer::BindEntryPoints(platform::Library& library)
{
    // Each slot is a function pointer; bound through its address as a void*.
    auto bind = [&](const char* name, auto& slot) {
        void* address = library.Symbol(name);
        if (!address)
            return false;
        static_assert(sizeof(slot) == sizeof(address));
        // memcpy moves the object pointer into the function-pointer slot, which a cast between the
        // two kinds cannot portably do.
        std::memcpy(&slot, &address, sizeof(address));
        return true;
    };
    EntryPoints fn{};
    // Bitwise & instead of && makes every lookup run even after one fails; only the combined
    // result is used.
    bool all = bind("init", fn.init) & bind("deinit", fn.deinit) & bind("Open", fn.open) &
               bind("Pause", fn.pause) & bind("Restart", fn.restart) & bind("Stop", fn.stop) &
               bind("SetPriority", fn.setPriority) & bind("SetOutputDevice", fn.setOutputDevice) &
               bind("Play", fn.play) & bind("Close", fn.close) & bind("GetFrequency", fn.getFrequency) &
               bind("GetBitrate", fn.getBitrate) & bind("GetLayer", fn.getLayer) &
               bind("GetPlayerMode", fn.getPlayerMode) & bind("GetCurrentPos", fn.getCurrentPos) &
               bind("GetLength", fn.getLength) & bind("ResetPlayerMode", fn.resetPlayerMode) &
               bind("Seek", fn.seek) & bind("LastError", fn.lastError);
    if (all)
        m_fn = fn;
    return all;
}

void TMPEGPlayer::LoadDecoder()
{
    std::vector<std::string> candidates;
    auto addFolder = [&candidates](const std::string& folder) {
        if (folder.empty())
            return;
        // E.g. folder /opt/x gives /opt/x/libmpegdll.so, while /opt/x/ gets no second slash; empty
        // folders and paths already listed are skipped.
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + MPEGLibraryName;
        if (std::find(candidates.begin(), candidates.end(), path) == candidates.end())
            candidates.push_back(path);
    };
    addFolder(PathToDLL);
    for (const std::string& folder : SearchFolders)
        addFolder(folder);
    // The bare name, tried last, leaves the search to the system's library loader.
    candidates.push_back(MPEGLibraryName);

    std::unique_ptr<platform::Library> library;
    // Without a loader in the services no path is tried and the load fails.
    if (platform::LibraryLoader* loader = platform::Services().libraries)
        for (const std::string& path : candidates)
            if ((library = loader->Load(path)))
                break;
    if (!library)
        throw TMPEGError("Can't load MPEG library", mpegNotLoaded);

    // m_lib stays null until init succeeds, so every failure below leaves CheckLibrary refusing
    // calls.
    m_lib = nullptr;
    if (!BindEntryPoints(*library))
        throw TMPEGError(MPEGErrorTexts[mpegNotLoaded], mpegNotLoaded);  // library unloads here
    // Ownership moves into the process-wide list before init, so the library stays loaded even
    // when init fails.
    LoadedLibraries().push_back(std::move(library));
    platform::Library* bound = LoadedLibraries().back().get();

    // Only the low byte of init's result counts; zero there is failure.
    if ((m_fn.init() & 0xFF) == 0) {
        // The library stays loaded but unbound.
        m_lastErrorCode = m_fn.lastError();
        throw TMPEGError::FromCode(m_lastErrorCode);
    }
    m_lib = bound;

    if (platform::TimerFactory* timers = platform::Services().timers) {
        m_positionTimer = timers->CreateTimer();
        m_positionTimer->SetEnabled(false);
        // With UseTimer off, or a negative frequency clamped to 0, the interval is 0 and
        // StartPositionTimer never enables the timer.
        m_positionTimer->SetInterval(UseTimer ? static_cast<uint32_t>(std::max(m_timerFreq, 0)) : 0);
        // A failing position query must not escape into the event loop: the report of
        // this tick is skipped and the next tick tries again.
        m_positionTimer->OnTimer = [this] {
            try {
                PositionTick();
            } catch (const TMPEGError&) {
            }
        };
    }
    m_streamLength = 0;
}

void TMPEGPlayer::Open()
{
    CheckLibrary();
    if (m_opened)
        Close();
    m_opened = false;
    if (FromStream) {
        m_fn.open(nullptr, 1, OpenStreamCallback, CloseStreamCallback, RestartStreamCallback,
                  ReadStreamCallback, SeekStreamCallback, GetStreamSizeCallback, this);
    } else {
        if (m_streamName.empty())
            throw TMPEGError("Can't play non-specified stream", mpegNoStreamName);
        // Longer names are cut to 511 characters.
        char name[512];
        CopyName(name, m_streamName);
        m_fn.open(name, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    CheckError();
    m_opened = true;
    // A fresh stream counts 1, so the first Play starts it with play and raises the count to 2;
    // every later Play on the same stream takes the Restart path.
    m_playedXTimes = 1;
    // Cached for PositionTick, which compares each position with it.
    m_streamLength = GetLength();
    if (AutoPlay)
        Play();
}

void TMPEGPlayer::Play()
{
    CheckLibrary();
    // A paused player resumes, a playing one is left alone, and an unopened one is opened first.
    if (m_paused) {
        Pause(false);
        return;
    }
    if (m_playing)
        return;
    if (!m_opened)
        Open();
    if (!m_opened)
        return;
    if (m_playedXTimes > 1) {
        Restart();
        return;
    }
    m_fn.setPriority(m_priorityValue);
    CheckError();
    // Longer output names are cut to 259 characters.
    char outFile[260];
    CopyName(outFile, OutFilename);
    m_fn.setOutputDevice(m_deviceCode, outFile);
    CheckError();
    // The library sets this byte from its playback thread when the track ends; PositionTick reads
    // it.
    int32_t result = m_fn.play(StartPos, EndPos, reinterpret_cast<uint8_t*>(&m_endReached));
    m_lastErrorCode = m_fn.lastError();
    if (m_lastErrorCode > 0 || result != 0)
        throw TMPEGError::FromCode(std::max(m_lastErrorCode, 0));
    m_playing = true;
    ++m_playedXTimes;
    StartPositionTimer();
}

void TMPEGPlayer::StartPositionTimer()
{
    // The first position report comes at once instead of one interval later.
    if (UseTimer && m_positionTimer && m_positionTimer->Interval() != 0) {
        m_positionTimer->SetEnabled(true);
        PositionTick();
    }
}

void TMPEGPlayer::Pause(bool value)
{
    CheckLibrary();
    // Pausing with nothing playing, or after the end was reached, throws; resuming in that state
    // only clears m_paused.
    if (!m_playing || m_endReached.load() != 0) {
        m_paused = false;
        if (value)
            throw TMPEGError(MPEGErrorTexts[mpegIncorrectMode], mpegIncorrectMode);
        return;
    }
    m_fn.pause(value ? 0 : 1);
    CheckError();
    m_paused = value;
}

void TMPEGPlayer::Stop()
{
    if (!m_playing || m_endReached.load() != 0)
        throw TMPEGError(MPEGErrorTexts[mpegIncorrectMode], mpegIncorrectMode);
    CheckLibrary();
    m_fn.stop();
    CheckError();
    // The stream stays open, so a later Play restarts it instead of opening it again.
    m_playing = false;
    m_paused = false;
}

void TMPEGPlayer::Restart()
{
    CheckLibrary();
    if (!m_opened)
        throw TMPEGError(MPEGErrorTexts[mpegIncorrectMode], mpegIncorrectMode);
    // Cleared before the library restarts, so the end of the last run does not end the new one at
    // the next tick.
    m_endReached = 0;
    m_fn.restart();
    CheckError();
    m_playing = true;
    ++m_playedXTimes;
    StartPositionTimer();
}

void TMPEGPlayer::Close()
{
    CheckLibrary();
    // The state is cleared before the library call, so a throwing close still leaves the player
    // marked closed.
    m_opened = false;
    m_paused = false;
    m_playing = false;
    // Count 0, below Open's 1, means a Play after Close goes through Open again.
    m_playedXTimes = 0;
    m_fn.close();
    CheckError();
}

int32_t TMPEGPlayer::GetPlayerMode()
{
    CheckLibrary();
    int32_t mode = m_fn.getPlayerMode();
    CheckError();
    return mode;
}

int32_t TMPEGPlayer::GetCurrentPos()
{
    CheckLibrary();
    int32_t pos = m_fn.getCurrentPos();
    CheckError();
    return pos;
}

int32_t TMPEGPlayer::GetLength()
{
    CheckLibrary();
    int32_t length = m_fn.getLength();
    CheckError();
    return length;
}

int32_t TMPEGPlayer::LastError()
{
    // Unlike CheckError this never throws, and it answers 0 before the entry points are bound.
    return m_fn.lastError ? m_fn.lastError() : 0;
}

void TMPEGPlayer::PositionTick()
{
    // With nothing playing the timer stops itself.
    if (!m_opened || !m_playing) {
        if (m_positionTimer)
            m_positionTimer->SetEnabled(false);
        return;
    }
    int32_t pos = GetCurrentPos();
    // E.g. with a cached length of 180, a position of 181 is reported as 0.
    if (pos > m_streamLength)
        pos = 0;
    if (OnPosUpdate)
        OnPosUpdate(pos, m_streamLength);
    // The end is acted on only after the last position report; OnPlayEnd runs after the byte is
    // cleared, so a track it starts is not seen as ended. Without a handler the byte stays set.
    if (m_endReached.load() != 0) {
        if (m_positionTimer)
            m_positionTimer->SetEnabled(false);
        m_playing = false;
        if (OnPlayEnd) {
            m_endReached = 0;
            OnPlayEnd(*this);
        }
    }
}

// Translates the library's MpegBool and pointer out-parameters to the owner's bool and void*
// references; without a handler the context is set to null.
void TMPEGPlayer::OpenStreamCallback(void* player, MpegBool* nonseekable, void** context)
{
    TMPEGPlayer& p = Player(player);
    if (!p.OnOpenStream) {
        *context = nullptr;
        return;
    }
    bool ns = *nonseekable != 0;
    void* ctx = *context;
    p.OnOpenStream(ns, ctx);
    *nonseekable = ns;
    *context = ctx;
}

void TMPEGPlayer::CloseStreamCallback(void* player, void* context)
{
    TMPEGPlayer& p = Player(player);
    if (p.OnCloseStream)
        p.OnCloseStream(context);
}

void TMPEGPlayer::RestartStreamCallback(void* player, void* context, MpegBool* res)
{
    TMPEGPlayer& p = Player(player);
    // Each result defaults to failure when the owner sets no handler or leaves it unchanged.
    bool ok = false;
    if (p.OnRestartStream)
        p.OnRestartStream(context, ok);
    *res = ok;
}

void TMPEGPlayer::ReadStreamCallback(void* player, void* context, void* buffer, int32_t count,
                                     int32_t* bytesRead, MpegBool* res)
{
    TMPEGPlayer& p = Player(player);
    bool ok = false;
    if (p.OnReadStream)
        p.OnReadStream(context, buffer, count, *bytesRead, ok);
    *res = ok;
}

void TMPEGPlayer::SeekStreamCallback(void* player, void* context, int32_t numbytes, int32_t moveMethod,
                                     int32_t* res)
{
    TMPEGPlayer& p = Player(player);
    *res = -1;
    if (p.OnSeekStream)
        p.OnSeekStream(context, numbytes, moveMethod, *res);
}

void TMPEGPlayer::GetStreamSizeCallback(void* player, void* context, int32_t* res)
{
    TMPEGPlayer& p = Player(player);
    *res = -1;
    if (p.OnGetStreamSize)
        p.OnGetStreamSize(context, *res);
}

}  // namespace music
