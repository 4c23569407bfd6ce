/*
 * Plays one MPEG audio stream at a time. OpenFile or OpenStream builds a new libmpg123 handle
 * limited to the format the output requires, and AfterOpen reads that format and the length. Play,
 * Restart and Seek then position the handle and start a playback thread that runs Run. That thread
 * and the caller share m_mode and m_playedSamples as atomics, and m_stopRequested and
 * m_pauseRequested under m_mutex, with m_wake waking a waiting thread. Each method that touches
 * the handle or the output after a play first joins the thread through StopThread. Stream input
 * reaches libmpg123 through ReadThunk and SeekThunk, which get the Decoder as their handle.
 */
#include "mpegdll/decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace mpegdll {

namespace {

// libmpg123 hands back the pointer given to mpg123_open_handle, which OpenStream sets to this
// Decoder.
mpg123_ssize_t ReadThunk(void* handle, void* buffer, size_t count)
{
    return static_cast<Decoder*>(handle)->ReadStream(buffer, count);
}

off_t SeekThunk(void* handle, off_t offset, int whence)
{
    // Offsets outside the 32-bit range the callback takes are refused by SeekStream.
    return static_cast<Decoder*>(handle)->SeekStream(static_cast<long>(offset), whence);
}

// A handle that decodes to 16-bit signed samples, so that the output format never
// changes within a stream: at any rate, or in the one format the output takes (libmpg123
// then resamples and turns mono into stereo or back).
mpg123_handle* NewHandle(SampleFormat required)
{
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh)
        return nullptr;
    // Quiet, so libmpg123 prints nothing to the console.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears every accepted format, so only those added below are decoded to.
    mpg123_format_none(mh);
    // With a required format only that one is accepted. For example, {44100, 1} admits 44100 Hz
    // mono only, and MONO_MIX mixes a stereo source down into it.
    if (required.rate > 0) {
        mpg123_format(mh, required.rate, required.channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (required.channels == 1)
            mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_MONO_MIX, 0.0);
        return mh;
    }
    const long* rates = nullptr;
    size_t count = 0;
    // Otherwise every rate libmpg123 lists is accepted, mono or stereo, so the stream keeps its
    // own format.
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return mh;
}

}  // namespace

Decoder::~Decoder()
{
    Deinit();
}

int Decoder::Init()
{
    // A second init returns success without building anything.
    if (Ready())
        return MPEG_ERROR_NONE;
    // The probe handle proves the decoder works; each stream gets a fresh one.
    m_mh = NewHandle({});
    // Either failure undoes both through Deinit, so Ready() stays false.
    if (!m_mh || !m_output.Init()) {
        Deinit();
        return MPEG_ERROR_INTERNAL;
    }
    return MPEG_ERROR_NONE;
}

void Decoder::Deinit()
{
    // Close joins the playback thread before the output and the handle it uses are freed.
    if (m_opened)
        Close();
    m_output.Deinit();
    if (m_mh)
        mpg123_delete(m_mh);
    // Nulled so Ready() turns false and a second Deinit does nothing.
    m_mh = nullptr;
}

int Decoder::OpenFile(const char* name)
{
    if (!Ready())
        return MPEG_ERROR_INTERNAL;
    // Reopening closes the current track first. After that, an empty name fails and leaves the
    // mode CLOSED.
    if (m_opened)
        Close();
    if (!name || !*name)
        return MPEG_ERROR_INPUT;
    // The handle is replaced per track so its format follows RequiredFormat as it is now. If
    // NewHandle fails, m_mh stays null and every checked call fails until init runs again.
    mpg123_delete(m_mh);
    m_mh = NewHandle(m_output.RequiredFormat());
    if (!m_mh)
        return MPEG_ERROR_INTERNAL;
    if (mpg123_open(m_mh, name) != MPG123_OK)
        return MPEG_ERROR_INPUT;
    // Cleared, so a file counts as seekable and has no callbacks.
    m_fromStream = false;
    m_stream = {};
    return AfterOpen();
}

int Decoder::OpenStream(const StreamCallbacks& callbacks)
{
    if (!Ready())
        return MPEG_ERROR_INTERNAL;
    if (m_opened)
        Close();
    if (!callbacks.read)
        return MPEG_ERROR_INPUT;
    m_stream = callbacks;
    // The context belongs to the open callback. Without that callback it stays null.
    m_stream.context = nullptr;
    MpegBool nonseekable = 0;
    if (m_stream.open)
        m_stream.open(m_stream.player, &nonseekable, &m_stream.context);
    m_stream.nonseekable = nonseekable != 0;
    m_fromStream = true;
    mpg123_delete(m_mh);
    m_mh = NewHandle(m_output.RequiredFormat());
    if (!m_mh)
        return MPEG_ERROR_INTERNAL;
    // The reader is installed before the open, since libmpg123 may already read through ReadThunk
    // while opening. On failure the stream is closed here, because m_opened stays false and Close
    // would skip it.
    if (mpg123_replace_reader_handle(m_mh, ReadThunk, SeekThunk, nullptr) != MPG123_OK ||
        mpg123_open_handle(m_mh, this) != MPG123_OK) {
        if (m_stream.close)
            m_stream.close(m_stream.player, m_stream.context);
        m_fromStream = false;
        return MPEG_ERROR_INPUT;
    }
    return AfterOpen();
}

// Reads the first frame for the format and, where the stream allows, scans it for its
// exact length.
int Decoder::AfterOpen()
{
    int encoding = 0;
    // getformat reads up to the first frame, and a rate of 0 means no MPEG audio was found. The
    // stream's close callback runs here for the same reason as in OpenStream.
    if (mpg123_getformat(m_mh, &m_rate, &m_channels, &encoding) != MPG123_OK || m_rate <= 0) {
        mpg123_close(m_mh);
        if (m_fromStream && m_stream.close)
            m_stream.close(m_stream.player, m_stream.context);
        m_fromStream = false;
        return MPEG_ERROR_INPUT;
    }
    // The scan reads the whole stream and seeks back, so non-seekable streams skip it. Their
    // length may then be unknown, and a non-positive result gives 0.
    if (!m_stream.nonseekable)
        mpg123_scan(m_mh);
    off_t samples = mpg123_length(m_mh);
    // For example, 1,323,000 samples at 44100 Hz gives 30,000 ms. The result is clamped to
    // INT32_MAX.
    m_lengthMs = samples > 0 ? static_cast<int32_t>(std::min<int64_t>(
                                   static_cast<int64_t>(samples) * 1000 / m_rate, INT32_MAX))
                             : 0;
    mpg123_frameinfo info{};
    if (mpg123_info(m_mh, &info) == MPG123_OK) {
        m_bitrate = info.bitrate;
        m_layer = info.layer;
    }
    m_opened = true;
    // Lets the first Play start at 0 without a seek.
    m_fresh = true;
    m_playedSamples = 0;
    m_mode = MPEG_MODE_STOPPED;
    return MPEG_ERROR_NONE;
}

int Decoder::Close()
{
    if (!m_opened)
        return MPEG_ERROR_NONE;
    // Joined before mpg123_close, because the thread decodes through the handle and, for streams,
    // calls the read callback.
    StopThread();
    // Drop closes without draining the buffered audio.
    m_output.Drop();
    mpg123_close(m_mh);
    if (m_fromStream && m_stream.close)
        m_stream.close(m_stream.player, m_stream.context);
    m_fromStream = false;
    m_stream = {};
    m_opened = false;
    // Forgotten, so a later Play or Restart never writes to a byte from an earlier track.
    m_endReached = nullptr;
    m_lengthMs = 0;
    m_playedSamples = 0;
    m_mode = MPEG_MODE_CLOSED;
    return MPEG_ERROR_NONE;
}

void Decoder::SetOutputDevice(int32_t device, const char* fileName)
{
    m_device = device;
    // A null name becomes empty, and Output::Open then fails the PCM-file device.
    m_outFile = fileName ? fileName : "";
}

int Decoder::StartOutput()
{
    // The device is opened again for each play, with this track's rate and channels.
    return m_output.Open(m_device, m_outFile, m_rate, m_channels) ? MPEG_ERROR_NONE : MPEG_ERROR_OUTPUT;
}

int Decoder::Play(int32_t startPos, int32_t endPos, uint8_t* endReached)
{
    // Play is accepted only from STOPPED or ENDED.
    if (!m_opened || m_mode == MPEG_MODE_PLAYING || m_mode == MPEG_MODE_PAUSED)
        return MPEG_ERROR_MODE;
    // After ENDED the finished thread is still joinable and must be joined before a new one
    // starts.
    StopThread();
    // For example, startPos 1500 at 44100 Hz gives sample 66150. An endPos of 0 means play to the
    // end.
    m_startSample = startPos > 0 ? MsToSamples(startPos) : 0;
    m_endSample = endPos > 0 ? MsToSamples(endPos) : 0;
    // A fresh stream starting at 0 needs no seek, so a non-seekable one can play.
    if ((!m_fresh || m_startSample > 0) &&
        mpg123_seek(m_mh, static_cast<off_t>(m_startSample), SEEK_SET) < 0)
        return m_stream.nonseekable ? MPEG_ERROR_NONSEEKABLE : MPEG_ERROR_INPUT;
    // The output opens only after the seek succeeded, so a failed seek leaves no device open.
    if (int err = StartOutput())
        return err;
    m_endReached = endReached;
    // Cleared before the thread starts, so the caller never sees a 1 left from an earlier play.
    if (m_endReached)
        __atomic_store_n(m_endReached, 0, __ATOMIC_RELEASE);
    StartThread();
    return MPEG_ERROR_NONE;
}

int Decoder::Pause(bool pause)
{
    // The playback thread may end the track meanwhile: only a running track changes mode.
    int32_t mode = m_mode;
    int32_t wanted = pause ? MPEG_MODE_PAUSED : MPEG_MODE_PLAYING;
    // If Run sets ENDED between the load and the exchange, the exchange fails and MODE is returned
    // instead of reviving an ended track.
    if ((mode != MPEG_MODE_PLAYING && mode != MPEG_MODE_PAUSED) ||
        !m_mode.compare_exchange_strong(mode, wanted))
        return MPEG_ERROR_MODE;
    {
        // Written under the mutex so Run's wait predicate sees it. The notify wakes a paused
        // thread so it can resume.
        std::lock_guard lock(m_mutex);
        m_pauseRequested = pause;
    }
    m_wake.notify_all();
    return MPEG_ERROR_NONE;
}

int Decoder::Stop()
{
    int32_t mode = m_mode;
    // ENDED fails here too: that thread has already finished and closed the output itself.
    if (mode != MPEG_MODE_PLAYING && mode != MPEG_MODE_PAUSED)
        return MPEG_ERROR_MODE;
    StopThread();
    m_output.Drop();
    m_mode = MPEG_MODE_STOPPED;
    return MPEG_ERROR_NONE;
}

int Decoder::Restart()
{
    // Works from any open mode. A running play is stopped first and restarted from its own start.
    if (!m_opened)
        return MPEG_ERROR_MODE;
    StopThread();
    // The stream's restart callback can refuse. Files, and streams without that callback, rely on
    // the seek alone.
    if (m_fromStream && m_stream.restart) {
        MpegBool res = 0;
        m_stream.restart(m_stream.player, m_stream.context, &res);
        if (!res)
            return MPEG_ERROR_NONSEEKABLE;
    }
    // Seeks back to the start sample of the last Play, keeping its end sample and end byte.
    if (mpg123_seek(m_mh, static_cast<off_t>(m_startSample), SEEK_SET) < 0)
        return m_stream.nonseekable ? MPEG_ERROR_NONSEEKABLE : MPEG_ERROR_INPUT;
    if (int err = StartOutput())
        return err;
    if (m_endReached)
        __atomic_store_n(m_endReached, 0, __ATOMIC_RELEASE);
    StartThread();
    return MPEG_ERROR_NONE;
}

int Decoder::Seek(int32_t pos)
{
    if (!m_opened)
        return MPEG_ERROR_MODE;
    // Refused before anything stops, so a non-seekable track keeps playing.
    if (m_stream.nonseekable)
        return MPEG_ERROR_NONSEEKABLE;
    // Captured before StopThread so the thread can be restarted in the same state.
    bool wasRunning = m_mode == MPEG_MODE_PLAYING || m_mode == MPEG_MODE_PAUSED;
    bool wasPaused = m_mode == MPEG_MODE_PAUSED;
    StopThread();
    // Negative positions clamp to 0. mpg123_seek returns the sample offset it actually reached.
    off_t at = mpg123_seek(m_mh, static_cast<off_t>(MsToSamples(std::max(pos, 0))), SEEK_SET);
    if (at < 0)
        return MPEG_ERROR_INPUT;
    m_playedSamples = at;
    // A stopped or ended track is not restarted here.
    if (wasRunning) {
        // Written without the lock because no playback thread runs at this point.
        m_pauseRequested = wasPaused;
        StartThread();
        m_mode = wasPaused ? MPEG_MODE_PAUSED : MPEG_MODE_PLAYING;
    }
    return MPEG_ERROR_NONE;
}

void Decoder::ResetPlayerMode()
{
    // Only ENDED changes, and every other mode stays as it is.
    if (m_mode == MPEG_MODE_ENDED)
        m_mode = MPEG_MODE_STOPPED;
}

int32_t Decoder::CurrentPos() const
{
    if (!m_opened || m_rate <= 0)
        return 0;
    // For example, 66150 samples at 44100 Hz gives 1500 ms.
    return static_cast<int32_t>(std::min<int64_t>(m_playedSamples.load() * 1000 / m_rate, INT32_MAX));
}

void Decoder::StartThread()
{
    {
        std::lock_guard lock(m_mutex);
        // Set by the previous StopThread, so it must be cleared before the new thread waits on it.
        m_stopRequested = false;
    }
    // After the first start, every later Play seeks, so a non-seekable stream plays only once.
    m_fresh = false;
    m_playedSamples = m_startSample;
    // Set before the thread starts, so a Pause right after Play sees a running track.
    m_mode = m_pauseRequested ? MPEG_MODE_PAUSED : MPEG_MODE_PLAYING;
    // The lambda holds this, so the thread is joined through StopThread before the Decoder's
    // members go away.
    m_thread = std::thread([this] { Run(); });
}

void Decoder::StopThread()
{
    // Not joinable if it was never started or has already been joined.
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        // Cleared so the next StartThread starts PLAYING rather than PAUSED.
        m_pauseRequested = false;
    }
    m_wake.notify_all();
    // Waits for the current decode or output call to return, so a blocking read callback delays
    // it.
    m_thread.join();
}

// The playback thread: decode a frame, hand it to the output, until the end, the end
// position or a stop request. Only a natural end finishes the output (so that a WAV
// file is complete) and then sets the caller's byte.
void Decoder::Run()
{
    // Bytes per sample frame of 16-bit audio: for example, stereo gives 4.
    const int64_t frameBytes = static_cast<int64_t>(m_channels) * 2;
    bool paused = false;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // The output is paused once, on entering the paused state.
            if (m_pauseRequested && !paused) {
                m_output.Pause();
                paused = true;
            }
            // Blocks only while paused. A stop returns without Finish, so neither the mode nor the
            // caller's byte changes.
            m_wake.wait(lock, [this] { return m_stopRequested || !m_pauseRequested; });
            if (m_stopRequested)
                return;
        }
        if (paused) {
            m_output.Continue();
            paused = false;
        }
        int64_t played = m_playedSamples;
        // Reaching the end position is a natural end.
        if (m_endSample > 0 && played >= m_endSample)
            break;
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int r = mpg123_decode_frame(m_mh, &frame, &audio, &bytes);
        // Carries no samples. The format is fixed by NewHandle, so decoding goes on.
        if (r == MPG123_NEW_FORMAT)
            continue;
        if (r != MPG123_OK)
            break;  // the end, or a stream that breaks off: both end the track
        if (m_endSample > 0)
            bytes = static_cast<size_t>(std::min<int64_t>(bytes, (m_endSample - played) * frameBytes));
        if (bytes && !m_output.Play(audio, bytes))
            break;  // the device failed: the track ends here
        // CurrentPos reads this concurrently on the caller's thread.
        m_playedSamples = played + static_cast<int64_t>(bytes) / frameBytes;
    }
    m_output.Finish();
    // After this, Pause's compare-exchange fails and Play accepts the track again.
    m_mode = MPEG_MODE_ENDED;
    if (m_endReached)
        __atomic_store_n(m_endReached, 1, __ATOMIC_RELEASE);
}

long Decoder::ReadStream(void* buffer, size_t count)
{
    MpegBool res = 0;
    int32_t got = 0;
    // Clamped because the callback takes a 32-bit count.
    int32_t want = static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
    m_stream.read(m_stream.player, m_stream.context, buffer, want, &got, &res);
    // A failure, or a count outside 0..want, becomes -1, libmpg123's read error. A got of 0 with
    // success marks the end of the stream.
    if (!res || got < 0 || got > want)
        return -1;
    return got;
}

long Decoder::SeekStream(long offset, int whence)
{
    // -1 makes mpg123_seek fail. whence passes through unchanged, since SEEK_SET, SEEK_CUR and
    // SEEK_END are 0, 1 and 2, the interface's move methods.
    if (m_stream.nonseekable || !m_stream.seek)
        return -1;
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    int32_t res = -1;
    m_stream.seek(m_stream.player, m_stream.context, static_cast<int32_t>(offset), whence, &res);
    // The callback's result is returned as it stands. Because it starts at -1, a callback that
    // leaves it unset reports failure.
    return res;
}

}  // namespace mpegdll
