#pragma once
// The WAV file a show's MP3 tracks go into one after another
// (IMAGESAVER_MPEG_OUTPUT=wav:FILE): made anew by the first track of the process, each
// later track's samples written after the last. The header is brought up to date at the
// end of every track, so the file is a valid WAV file of every track so far; while a
// track is written it still describes the tracks before. Samples are written as fast as
// they are decoded, not at the pace of playback.
//
// The file has one format, the first track's: the decoder asks later tracks for it
// (Format). Used by one thread at a time.
#include <cstdint>
#include <cstdio>
#include <string>

namespace mpegdll {

class WavAppendFile {
public:
    WavAppendFile() = default;
    ~WavAppendFile();
    WavAppendFile(const WavAppendFile&) = delete;
    WavAppendFile& operator=(const WavAppendFile&) = delete;

    // Begins a track of 16-bit samples for path: the first of the file creates it (and
    // fixes its format); a later one must have the file's format. False when the file
    // cannot be written or the format differs.
    bool StartTrack(const std::string& path, long rate, int channels);
    // False when the samples cannot be written, or would take the file past what a WAV
    // header can count (4 GB).
    bool Write(const void* samples, size_t bytes);
    // The header counts every sample written so far.
    void EndTrack();
    // Closes the file; the next track makes a new one.
    void Close();

    const std::string& Path() const { return m_path; }
    long Rate() const { return m_rate; }
    int Channels() const { return m_channels; }

private:
    bool WriteHeader();
    bool StillTheFile() const;  // the path still names the file that is open

    std::string m_path;
    std::FILE* m_file = nullptr;
    long m_rate = 0;
    int m_channels = 0;
    uint64_t m_dataBytes = 0;
};

}  // namespace mpegdll
