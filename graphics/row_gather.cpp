#include "graphics/row_gather.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGESAVER_GATHER_SSSE3 1
#endif

namespace {

uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Four pixels at a time: four 4-byte reads (the source bitmap's slack keeps the last one
// inside its buffer), packed into 12 bytes and written with two stores, never past n.
void GatherPlain(uint8_t* d, const uint8_t* srcRow, const uint32_t* off, size_t n)
{
    size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 4 <= n; k += 4, d += 12) {
            const uint64_t p0 = Load32(srcRow + off[k]) & 0xFFFFFF;
            const uint64_t p1 = Load32(srcRow + off[k + 1]) & 0xFFFFFF;
            const uint32_t p2 = Load32(srcRow + off[k + 2]);
            const uint32_t p3 = Load32(srcRow + off[k + 3]);
            const uint64_t lo = p0 | (p1 << 24) | (uint64_t{p2} << 48);
            const uint32_t hi = ((p2 >> 16) & 0xFF) | (p3 << 8);
            std::memcpy(d, &lo, 8);
            std::memcpy(d + 8, &hi, 4);
        }
    }
    for (; k < n; ++k, d += 3) {
        const uint8_t* s = srcRow + off[k];
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

bool Supported(uint32_t window)
{
#if defined(IMAGESAVER_GATHER_SSSE3)
    switch (window) {
    case 128: return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    case 16: return __builtin_cpu_supports("ssse3");
    default: return false;
    }
#else
    (void)window;
    return false;
#endif
}

#if defined(IMAGESAVER_GATHER_SSSE3)
template <class Chunk>
__attribute__((target("ssse3"))) uint8_t* RunChunks16(uint8_t* d, const uint8_t* srcRow, const Chunk* chunks,
                                                      const uint8_t* masks, size_t count)
{
    for (size_t i = 0; i < count; ++i, masks += 16) {
        const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + chunks[i].Base));
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(window, mask));
        d += chunks[i].Bytes;
    }
    return d;
}

// Two 64-byte registers make a 128-byte window; a chunk writes at most 21 pixels (63
// bytes), one store.
template <class Chunk>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint8_t* RunChunks128(uint8_t* d, const uint8_t* srcRow,
                                                                            const Chunk* chunks,
                                                                            const uint8_t* masks, size_t count)
{
    for (size_t i = 0; i < count; ++i, masks += 64) {
        const uint8_t* w = srcRow + chunks[i].Base;
        const __m512i lo = _mm512_loadu_si512(w);
        const __m512i hi = _mm512_loadu_si512(w + 64);
        const __m512i mask = _mm512_loadu_si512(masks);
        _mm512_storeu_si512(d, _mm512_permutex2var_epi8(lo, mask, hi));
        d += chunks[i].Bytes;
    }
    return d;
}
#endif

}  // namespace

uint32_t RowGather::BestWindow()
{
    static const uint32_t best = Supported(128) ? 128 : (Supported(16) ? 16 : 0);
    return best;
}

RowGather::RowGather(std::span<const uint32_t> offsets, uint32_t sourceRowBytes, uint32_t window)
    : m_offsets(offsets)
{
    const size_t n = offsets.size();
    if (!Supported(window))
        return;
    const uint32_t store = std::min<uint32_t>(window, 64);  // bytes of one store
    if (sourceRowBytes < window || 3 * n < store)
        return;
    m_window = window;
    const size_t maxPixels = store / 3;
    m_chunks.reserve(n / 3 + 1);
    m_masks.reserve(m_chunks.capacity() * store);
    size_t k = 0;
    // Every store writes a whole register; the bytes past the chunk are written again by
    // the next chunk or the plain tail, so no store may reach past the run.
    while (k < n && 3 * k + store <= 3 * n) {
        uint32_t lo = offsets[k], hi = offsets[k];
        size_t e = k + 1;
        for (; e < n && e - k < maxPixels; ++e) {
            const uint32_t l = std::min(lo, offsets[e]), h = std::max(hi, offsets[e]);
            if (h + 3 - l > window)
                break;
            lo = l, hi = h;
        }
        // A window near the row's end is moved left so that it stays inside the row.
        const uint32_t base = std::min(lo, sourceRowBytes - window);
        m_chunks.push_back(Chunk{base, static_cast<uint32_t>(3 * (e - k))});
        const size_t m = m_masks.size();
        m_masks.resize(m + store, 0x80);
        for (size_t j = k; j < e; ++j)
            for (uint32_t b = 0; b < 3; ++b)
                m_masks[m + 3 * (j - k) + b] = static_cast<uint8_t>(offsets[j] - base + b);
        k = e;
    }
    m_chunkPixels = k;
}

void RowGather::Run(uint8_t* d, const uint8_t* srcRow) const
{
#if defined(IMAGESAVER_GATHER_SSSE3)
    if (m_window == 128)
        d = RunChunks128(d, srcRow, m_chunks.data(), m_masks.data(), m_chunks.size());
    else if (m_window == 16)
        d = RunChunks16(d, srcRow, m_chunks.data(), m_masks.data(), m_chunks.size());
#endif
    GatherPlain(d, srcRow, m_offsets.data() + m_chunkPixels, m_offsets.size() - m_chunkPixels);
}

void RowGather::Part(uint8_t* d, const uint8_t* srcRow, size_t k0, size_t k1) const
{
    GatherPlain(d, srcRow, m_offsets.data() + k0, k1 - k0);
}
