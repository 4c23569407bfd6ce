#include "graphics/xrgb_copy.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGESAVER_XRGB_VECTOR 1
#endif

namespace {

// Widens a multiple of the vector's pixel count; returns how many pixels it did.
using VectorPart = size_t (*)(uint32_t* d, const uint8_t* s, size_t n);

size_t NoVector(uint32_t*, const uint8_t*, size_t)
{
    return 0;
}

#if defined(IMAGESAVER_XRGB_VECTOR)
// Four pixels (12 bytes) per 16-byte load: the shuffle spreads them over four words and
// the OR sets the fourth bytes. A load reads 4 bytes past the 12 it uses, so the loop
// stops one group short of the end of the row unless the caller's slack covers it.
__attribute__((target("ssse3"))) size_t Ssse3(uint32_t* d, const uint8_t* s, size_t n)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_shuffle_epi8(a, spread), alpha));
    }
    return i;
}

// Eight pixels (24 bytes) per step: two 16-byte lanes loaded 12 bytes apart.
__attribute__((target("avx2"))) size_t Avx2(uint32_t* d, const uint8_t* s, size_t n)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i + 12));
        const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(_mm256_shuffle_epi8(a, spread), alpha));
    }
    return i;
}
#endif

VectorPart Choose()
{
#if defined(IMAGESAVER_XRGB_VECTOR)
    if (__builtin_cpu_supports("avx2"))
        return Avx2;
    if (__builtin_cpu_supports("ssse3"))
        return Ssse3;
#endif
    return NoVector;
}

}  // namespace

void WidenRowToXrgb(uint32_t* d, const uint8_t* s, size_t n)
{
    static const VectorPart vector = Choose();
    for (size_t i = vector(d, s, n); i < n; ++i)
        d[i] = 0xFF000000u | static_cast<uint32_t>(s[3 * i + 2]) << 16 | static_cast<uint32_t>(s[3 * i + 1]) << 8 |
               s[3 * i];
}

void CopyToXrgb(const Bitmap& source, const TRect& r, uint8_t* dest, size_t destStride, int32_t dx, int32_t dy)
{
    const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int32_t right = std::min(r.Right, source.Width()), bottom = std::min(r.Bottom, source.Height());
    if (left >= right || top >= bottom)
        return;
    for (int32_t y = top; y < bottom; ++y) {
        auto* d = reinterpret_cast<uint32_t*>(dest + static_cast<size_t>(y + dy) * destStride) + (left + dx);
        WidenRowToXrgb(d, source.Row(y) + 3 * left, static_cast<size_t>(right - left));
    }
}
