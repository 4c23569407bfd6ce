/*
 * Copies the bytes of a row whose mask byte is 0xFF into d and leaves the others unchanged. A
 * vector routine is picked once, on the first call, from what the running CPU supports: AVX2,
 * otherwise SSE2, otherwise none. That routine handles whole 16- or 32-byte chunks and returns how
 * many bytes it did, and a byte loop finishes the rest.
 */
#include "graphics/masked_copy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGESAVER_MASKED_AVX2 1
#endif

namespace {

// Bytes done by the vector loop, a multiple of its width.
using VectorPart = size_t (*)(uint8_t* d, const uint8_t* s, const uint8_t* mask, size_t n);

#if !defined(__SSE2__)
size_t NoVector(uint8_t*, const uint8_t*, const uint8_t*, size_t)
{
    return 0;
}
#else
size_t Sse2(uint8_t* d, const uint8_t* s, const uint8_t* mask, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Select by bits: a 0xFF mask byte takes s and a 0x00 byte keeps d, which needs mask bytes
        // that are all-or-nothing.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)));
    }
    return i;
}
#endif

#if defined(IMAGESAVER_MASKED_AVX2)
__attribute__((target("avx2"))) size_t Avx2(uint8_t* d, const uint8_t* s, const uint8_t* mask, size_t n)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // blendv follows each mask byte's top bit, so with 0x00/0xFF masks it writes the same
        // bytes as the SSE2 path.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(b, a, m));
    }
    return i;
}
#endif

VectorPart Choose()
{
#if defined(IMAGESAVER_MASKED_AVX2)
    if (__builtin_cpu_supports("avx2"))
        return Avx2;
#endif
#if defined(__SSE2__)
    return Sse2;
#else
    return NoVector;
#endif
}

}  // namespace

void MaskedCopyRow(uint8_t* d, const uint8_t* s, const uint8_t* mask, size_t n)
{
    // Being a local static, Choose runs only once.
    static const VectorPart vector = Choose();
    // For example, with n = 70 under AVX2 the vector routine does 64 bytes and this loop does the
    // last 6.
    for (size_t i = vector(d, s, mask, n); i < n; ++i)
        d[i] = static_cast<uint8_t>((s[i] & mask[i]) | (d[i] & ~mask[i]));
}
