/*
 * Writes tracks one after another into one 16-bit PCM WAV file. StartTrack creates the file on
 * first use and accepts later tracks only with the same rate and channels. Write appends samples
 * and counts their bytes, and EndTrack rewrites the header with that count so the file is complete
 * after each track. Close finishes the header and forgets the file, and StartTrack starts over
 * when the path changes or the file on disk is no longer the one held open.
 */
#include "mpegdll/wav_append.h"

#include <sys/stat.h>

#include <array>

namespace mpegdll {

namespace {

// The RIFF, fmt and data chunk headers of a plain PCM WAV file together take 44 bytes.
constexpr uint32_t kHeaderBytes = 44;
// The most sample bytes the RIFF size (header less 8 bytes, plus the data) can count.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

// Low byte first. For example, 44100 as 2 bytes gives 0x44, 0xAC.
void PutLE(unsigned char* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

WavAppendFile::~WavAppendFile()
{
    Close();
}

bool WavAppendFile::StartTrack(const std::string& path, long rate, int channels)
{
    // Another file, or the file was removed or replaced meanwhile: a new one begins.
    if (m_file && (path != m_path || !StillTheFile()))
        Close();
    // A later track in another format is refused. RequiredFormat makes the decoder produce the
    // matching one.
    if (m_file)
        return rate == m_rate && channels == m_channels;
    // The rate bound keeps rate * 4, the byte rate, within 32 bits. Only mono or stereo is taken.
    if (rate <= 0 || rate > 0x7FFFFFFF / 4 || channels < 1 || channels > 2)
        return false;
    // "wb" truncates any existing file, so a new run starts an empty file.
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        return false;
    m_path = path;
    m_rate = rate;
    m_channels = channels;
    m_dataBytes = 0;
    if (!WriteHeader() || std::fflush(m_file) != 0) {
        Close();
        return false;
    }
    return true;
}

bool WavAppendFile::StillTheFile() const
{
    // Compares the device and inode of the open descriptor with those of the path now.
    struct stat open {}, named {};
    return ::fstat(fileno(m_file), &open) == 0 && ::stat(m_path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool WavAppendFile::Write(const void* samples, size_t bytes)
{
    // Refuses a write that would push the RIFF size past 32 bits rather than let it wrap.
    if (!m_file || bytes > kMaxDataBytes - m_dataBytes)
        return false;
    if (std::fwrite(samples, 1, bytes, m_file) != bytes)
        return false;
    m_dataBytes += bytes;
    return true;
}

void WavAppendFile::EndTrack()
{
    if (!m_file)
        return;
    // The header takes the count so far, and the flush puts it on disk.
    WriteHeader();
    std::fflush(m_file);
}

void WavAppendFile::Close()
{
    if (!m_file)
        return;
    EndTrack();
    std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
    m_rate = 0;
    m_channels = 0;
    m_dataBytes = 0;
}

bool WavAppendFile::WriteHeader()
{
    const auto blockAlign = static_cast<uint32_t>(m_channels * 2);
    std::array<unsigned char, kHeaderBytes> h{};
    const auto put = [&h](size_t at, const char* text) {
        for (size_t i = 0; i < 4; ++i)
            h[at + i] = static_cast<unsigned char>(text[i]);
    };
    put(0, "RIFF");
    PutLE(&h[4], static_cast<uint32_t>(kHeaderBytes - 8 + m_dataBytes), 4);
    put(8, "WAVE");
    put(12, "fmt ");
    PutLE(&h[16], 16, 4);
    PutLE(&h[20], 1, 2);  // PCM
    PutLE(&h[22], static_cast<uint32_t>(m_channels), 2);
    PutLE(&h[24], static_cast<uint32_t>(m_rate), 4);
    PutLE(&h[28], static_cast<uint32_t>(m_rate) * blockAlign, 4);
    PutLE(&h[32], blockAlign, 2);
    PutLE(&h[34], 16, 2);
    put(36, "data");
    PutLE(&h[40], static_cast<uint32_t>(m_dataBytes), 4);
    // Seeks back to the end so the next Write appends after the data.
    return std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), m_file) == h.size() &&
           std::fseek(m_file, 0, SEEK_END) == 0;
}

}  // namespace mpegdll
