#pragma once
// Bounds-checked reading of a picture file held in memory. Every read that would pass the
// end throws DecodeError "Truncated <format> data", so a decoder never reads outside its
// buffer and a short file is reported in the format's own words.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "imaging/picture.h"

namespace imaging {

[[noreturn]] inline void Fail(std::string text) { throw DecodeError(std::move(text)); }

class ByteReader {
public:
    ByteReader(std::span<const uint8_t> data, const char* format) : m_data(data), m_format(format) {}

    size_t Size() const { return m_data.size(); }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }
    const char* Format() const { return m_format; }

    [[noreturn]] void Truncated() const { Fail(std::string("Truncated ") + m_format + " data"); }

    void Seek(size_t pos)
    {
        if (pos > m_data.size())
            Truncated();
        m_pos = pos;
    }
    void Skip(size_t n) { Seek(Need(n) + n); }

    uint8_t U8() { return m_data[Advance(1)]; }
    uint16_t U16LE() { size_t p = Advance(2); return static_cast<uint16_t>(m_data[p] | m_data[p + 1] << 8); }
    uint16_t U16BE() { size_t p = Advance(2); return static_cast<uint16_t>(m_data[p] << 8 | m_data[p + 1]); }
    uint32_t U32LE()
    {
        size_t p = Advance(4);
        return static_cast<uint32_t>(m_data[p]) | static_cast<uint32_t>(m_data[p + 1]) << 8 |
               static_cast<uint32_t>(m_data[p + 2]) << 16 | static_cast<uint32_t>(m_data[p + 3]) << 24;
    }
    uint32_t U32BE()
    {
        size_t p = Advance(4);
        return static_cast<uint32_t>(m_data[p]) << 24 | static_cast<uint32_t>(m_data[p + 1]) << 16 |
               static_cast<uint32_t>(m_data[p + 2]) << 8 | static_cast<uint32_t>(m_data[p + 3]);
    }
    int16_t S16LE() { return static_cast<int16_t>(U16LE()); }
    int16_t S16BE() { return static_cast<int16_t>(U16BE()); }
    int32_t S32LE() { return static_cast<int32_t>(U32LE()); }
    int32_t S32BE() { return static_cast<int32_t>(U32BE()); }

    // The next n bytes, consumed.
    std::span<const uint8_t> Bytes(size_t n) { return m_data.subspan(Advance(n), n); }
    // Everything from the current position on, not consumed.
    std::span<const uint8_t> Rest() const { return m_data.subspan(m_pos); }

private:
    // Checks that n bytes remain and returns the current position.
    size_t Need(size_t n) const
    {
        if (n > m_data.size() - m_pos)
            Truncated();
        return m_pos;
    }
    size_t Advance(size_t n)
    {
        size_t p = Need(n);
        m_pos += n;
        return p;
    }

    std::span<const uint8_t> m_data;
    const char* m_format;
    size_t m_pos = 0;
};

}  // namespace imaging
