#pragma once
// Gathering one run of 24-bit pixels from a source row through a table of source byte
// offsets: the inner loop of every horizontally stretched or mirrored copy.
//
// The plain loop copies three bytes per pixel. Where the processor has a byte shuffle
// (chosen at run time: a permute from two 64-byte registers with AVX-512 VBMI, else the
// 16-byte SSSE3 shuffle), the run is cut once per copy into chunks of destination pixels whose sources
// lie within one window of the source row; each chunk is then a load, one shuffle and one
// store per row. Enlarging and shrinking by half fill a chunk (21 pixels from a 128-byte
// window, 5 or 3 from a 16-byte one); pixels whose sources lie further
// apart get a chunk each. The plan is made once per copy and serves every row of it.
#include <cstdint>
#include <span>
#include <vector>

class RowGather {
public:
    // offsets: 3 * source column for each destination pixel of the run, left to right,
    // never decreasing or never increasing (the stretch rule is monotone).
    // sourceRowBytes: the bytes of a source row that may be read (3 * source width).
    // window: 128 (AVX-512 VBMI), 16 (SSSE3) or 0 (the plain loop); one this processor
    // does not have counts as 0.
    RowGather(std::span<const uint32_t> offsets, uint32_t sourceRowBytes, uint32_t window = BestWindow());

    // The widest window this processor supports.
    static uint32_t BestWindow();

    // Writes the whole run (3 * offsets.size() bytes at d) from srcRow.
    void Run(uint8_t* d, const uint8_t* srcRow) const;

    // Writes the pixels k0 .. k1 - 1 of the run at d (d points at pixel k0), plain loop.
    void Part(uint8_t* d, const uint8_t* srcRow, size_t k0, size_t k1) const;

private:
    struct Chunk {
        uint32_t Base;   // the window's first byte in the source row
        uint32_t Bytes;  // 3 * pixels of the chunk
    };
    std::span<const uint32_t> m_offsets;
    uint32_t m_window = 0;         // bytes of a window: 128, 16, or 0 for the plain loop
    std::vector<Chunk> m_chunks;   // empty: the plain loop does the whole run
    std::vector<uint8_t> m_masks;  // per chunk, one register: the window byte of each output byte
    size_t m_chunkPixels = 0;     // pixels covered by m_chunks; the rest is done plainly
};
