/*
 * Writes a sine-tone WAV fixture and reads back the canonical 44-byte WAV header. WriteToneWav
 * emits every header field in little-endian order through PutLE. ReadWavInfo parses those same
 * offsets and also records the file's real length.
 */
#pragma once
// Sound fixtures made at test time: a sine tone as a 16-bit PCM WAV file, and the
// fields of a WAV header.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_music {

// Low byte first; value 0x1234 with bytes 2 writes 0x34 then 0x12.
inline void PutLE(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void WriteToneWav(const std::string& path, uint32_t rate, uint16_t channels, uint32_t samples)
{
    std::ofstream out(path, std::ios::binary);
    uint32_t dataBytes = samples * channels * 2;
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the samples.
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, channels, 2);
    PutLE(out, rate, 4);
    // Byte rate is rate times block align; 22050 Hz mono gives 44100.
    PutLE(out, rate * channels * 2, 4);
    PutLE(out, channels * 2, 2);
    PutLE(out, 16, 2);
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        // 440 Hz at amplitude 8000 stays well inside int16; each channel gets the same sample.
        auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        for (uint16_t c = 0; c < channels; ++c)
            PutLE(out, static_cast<uint16_t>(v), 2);
    }
}

struct WavInfo {
    bool valid = false;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint32_t dataBytes = 0;    // as the header says
    uint64_t fileBytes = 0;
};

// Reads the canonical 44-byte header (fmt chunk then data chunk).
inline WavInfo ReadWavInfo(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> h(44);
    WavInfo info;
    // A file shorter than 44 bytes yields valid false with every field zero.
    if (!in.read(reinterpret_cast<char*>(h.data()), 44))
        return info;
    auto u16 = [&](int at) { return static_cast<uint16_t>(h[at] | h[at + 1] << 8); };
    auto u32 = [&](int at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    info.valid = std::string(h.begin(), h.begin() + 4) == "RIFF" &&
                 std::string(h.begin() + 8, h.begin() + 16) == "WAVEfmt " &&
                 std::string(h.begin() + 36, h.begin() + 40) == "data";
    info.channels = u16(22);
    info.rate = u32(24);
    info.bits = u16(34);
    info.dataBytes = u32(40);
    in.seekg(0, std::ios::end);
    // Taken from the actual length, so it can disagree with the header's dataBytes.
    info.fileBytes = static_cast<uint64_t>(in.tellg());
    return info;
}

}  // namespace testing_music
