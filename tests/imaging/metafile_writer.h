#pragma once
// Writes small metafiles byte by byte for the tests: a placeable WMF or an EMF with the
// records a test asks for, sizes and counts filled in, the end record appended.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/color.h"

namespace imaging_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
inline void Put32(Bytes& b, uint32_t v) { Put16(b, uint16_t(v)), Put16(b, uint16_t(v >> 16)); }
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A bottom-up 24-bit DIB (info header and rows) of width x height; pixels[y][x] with y = 0
// the top row.
inline Bytes MakeDib(const std::vector<std::vector<TColor>>& pixels)
{
    const uint32_t h = static_cast<uint32_t>(pixels.size()), w = static_cast<uint32_t>(pixels[0].size());
    Bytes b;
    for (uint32_t v : {40u, w, h})
        Put32(b, v);
    Put16(b, 1), Put16(b, 24);
    for (int k = 0; k < 6; ++k)
        Put32(b, 0);
    for (uint32_t y = h; y-- > 0;) {
        for (TColor c : pixels[y])
            b.push_back(GetBValue(c)), b.push_back(GetGValue(c)), b.push_back(GetRValue(c));
        while (b.size() % 4)
            b.push_back(0);
    }
    return b;
}

class WmfWriter {
public:
    // A placeable metafile whose bounding box is (left, top, right, bottom) in 1/inch units.
    WmfWriter(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch, uint16_t objects = 8)
    {
        Put32(m_bytes, 0x9AC6CDD7);
        Put16(m_bytes, 0);
        for (int16_t v : {left, top, right, bottom})
            Put16(m_bytes, uint16_t(v));
        Put16(m_bytes, inch);
        Put32(m_bytes, 0);
        Put16(m_bytes, 0);  // checksum, not checked
        Put16(m_bytes, 1), Put16(m_bytes, 9), Put16(m_bytes, 0x300);
        Put32(m_bytes, 0);  // size in words, filled in by File()
        Put16(m_bytes, objects);
        Put32(m_bytes, 0), Put16(m_bytes, 0);
    }
    // A record: its words, then raw bytes (padded to a whole word).
    WmfWriter& Record(uint16_t function, std::initializer_list<int> words, const Bytes& extra = {})
    {
        Bytes params;
        for (int w : words)
            Put16(params, uint16_t(w));
        Append(params, extra);
        if (params.size() % 2)
            params.push_back(0);
        Put32(m_bytes, uint32_t(3 + params.size() / 2));
        Put16(m_bytes, function);
        Append(m_bytes, params);
        return *this;
    }
    WmfWriter& Pen(int style, int width, TColor c) { return Record(0x02FA, {style, width, 0, int(c & 0xFFFF), int(c >> 16)}); }
    WmfWriter& Brush(int style, TColor c, int hatch = 0) { return Record(0x02FC, {style, int(c & 0xFFFF), int(c >> 16), hatch}); }
    WmfWriter& Select(int index) { return Record(0x012D, {index}); }
    WmfWriter& Font(int height, int weight, bool italic, const std::string& face, int escapement = 0)
    {
        Bytes extra{uint8_t(italic), 0, 0, 0, 0, 0, 0, 0};
        extra.insert(extra.end(), face.begin(), face.end());
        extra.resize(8 + 32, 0);
        return Record(0x02FB, {height, 0, escapement, escapement, weight}, extra);
    }
    imaging_test::Bytes File() const
    {
        imaging_test::Bytes b = m_bytes;
        Put32(b, 3), Put16(b, 0);  // end of file
        const uint32_t words = uint32_t((b.size() - 22) / 2);
        std::memcpy(&b[22 + 6], &words, 4);
        return b;
    }

private:
    imaging_test::Bytes m_bytes;
};

class EmfWriter {
public:
    // frame in 0.01 mm; a reference device of devicePixels pixels over millimetres mm.
    EmfWriter(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t devicePixels = 960,
              int32_t mm = 254, uint16_t handles = 8)
    {
        Put32(m_bytes, 1), Put32(m_bytes, 88);
        for (int32_t v : {0, 0, 0, 0, left, top, right, bottom})
            Put32(m_bytes, uint32_t(v));
        Put32(m_bytes, 0x464D4520), Put32(m_bytes, 0x10000);
        Put32(m_bytes, 0), Put32(m_bytes, 0);  // bytes and records, filled in by File()
        Put16(m_bytes, handles), Put16(m_bytes, 0);
        for (int32_t v : {0, 0, 0, devicePixels, devicePixels, mm, mm})
            Put32(m_bytes, uint32_t(v));
        m_records = 1;
    }
    EmfWriter& Record(uint32_t type, std::initializer_list<int64_t> fields, const imaging_test::Bytes& extra = {})
    {
        imaging_test::Bytes body;
        for (int64_t v : fields)
            Put32(body, uint32_t(v));
        Append(body, extra);
        while (body.size() % 4)
            body.push_back(0);
        Put32(m_bytes, type), Put32(m_bytes, uint32_t(8 + body.size()));
        Append(m_bytes, body);
        ++m_records;
        return *this;
    }
    // The offset from a record's start of the byte after `fields` 32-bit fields.
    static uint32_t After(int fields) { return uint32_t(8 + 4 * fields); }
    imaging_test::Bytes File() const
    {
        imaging_test::Bytes b = m_bytes;
        Put32(b, 14), Put32(b, 20), Put32(b, 0), Put32(b, 16), Put32(b, 20);  // end of file
        const uint32_t size = uint32_t(b.size()), records = m_records + 1;
        std::memcpy(&b[48], &size, 4);
        std::memcpy(&b[52], &records, 4);
        return b;
    }

private:
    imaging_test::Bytes m_bytes;
    uint32_t m_records = 0;
};

}  // namespace imaging_test
