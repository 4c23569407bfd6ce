// The cross-fade, reference and fast path.
//
// The fast path replaces each "x * k div 100" (x a byte, k = 1..99) by a multiply-high:
// floor(x * M / 65536) with M = ceil(k * 65536 / 100). M exceeds k * 65536 / 100 by less
// than 1, so the product exceeds x * k / 100 by less than 255 / 65536; the remainder of
// x * k by 100 is at most 99, so the fraction never reaches the next integer and the
// floor is exact for every byte. M fits in 16 bits for k <= 99, which makes one 16-bit
// multiply-high per byte and term. P = 0 and P = 100 (a weight of 100) are copies.
#include "transitions/fade_blend.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGESAVER_FADE_AVX2 1
#endif

#include "graphics/reference.h"

namespace {

struct Weights {
    uint32_t old, pic;  // the multipliers of the two terms
};

Weights WeightsFor(int32_t P)
{
    const auto magic = [](uint32_t k) { return (k * 65536u + 99u) / 100u; };
    return Weights{magic(static_cast<uint32_t>(100 - P)), magic(static_cast<uint32_t>(P))};
}

inline uint8_t BlendByte(uint8_t s, uint8_t p, const Weights& w)
{
    return static_cast<uint8_t>(((s * w.old) >> 16) + ((p * w.pic) >> 16));
}

// Blends n bytes; returns how many were done (a multiple of the vector width).
using RowBlender = size_t (*)(uint8_t* s, const uint8_t* p, size_t n, const Weights& w);

#if !defined(__SSE2__)
size_t BlendRowPlain(uint8_t*, const uint8_t*, size_t, const Weights&)
{
    return 0;
}
#else
size_t BlendRowSse2(uint8_t* s, const uint8_t* p, size_t n, const Weights& w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i mo = _mm_set1_epi16(static_cast<int16_t>(w.old));
    const __m128i mp = _mm_set1_epi16(static_cast<int16_t>(w.pic));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(a, zero), mo),
                                         _mm_mulhi_epu16(_mm_unpacklo_epi8(b, zero), mp));
        const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(a, zero), mo),
                                         _mm_mulhi_epu16(_mm_unpackhi_epi8(b, zero), mp));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}
#endif

#if defined(IMAGESAVER_FADE_AVX2)
__attribute__((target("avx2"))) size_t BlendRowAvx2(uint8_t* s, const uint8_t* p, size_t n, const Weights& w)
{
    const __m256i mo = _mm256_set1_epi16(static_cast<int16_t>(w.old));
    const __m256i mp = _mm256_set1_epi16(static_cast<int16_t>(w.pic));
    const auto blend16 = [&](size_t i) __attribute__((target("avx2"))) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        return _mm256_add_epi16(_mm256_mulhi_epu16(a, mo), _mm256_mulhi_epu16(b, mp));
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        // packus works within 128-bit lanes: put the four 64-bit quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(blend16(i), blend16(i + 16)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i), packed);
    }
    return i;
}
#endif

RowBlender ChooseRowBlender()
{
#if defined(IMAGESAVER_FADE_AVX2)
    if (__builtin_cpu_supports("avx2"))
        return BlendRowAvx2;
#endif
#if defined(__SSE2__)
    return BlendRowSse2;
#else
    return BlendRowPlain;
#endif
}

}  // namespace

void FadeBlendReference(Bitmap& Screen, const Bitmap& Picture, int32_t P)
{
    P = std::clamp(P, 0, 100);
    const int32_t w = std::min(Screen.Width(), Picture.Width());
    const int32_t h = std::min(Screen.Height(), Picture.Height());
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* s = Screen.Row(y);
        const uint8_t* p = Picture.Row(y);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c : {2, 1, 0})  // red, green, blue
                s[3 * x + c] = static_cast<uint8_t>((s[3 * x + c] * (100 - P)) / 100 + (p[3 * x + c] * P) / 100);
    }
}

void FadeBlend(Bitmap& Screen, const Bitmap& Picture, int32_t P)
{
    if (graphics::UseReferencePaths()) {
        FadeBlendReference(Screen, Picture, P);
        return;
    }
    P = std::clamp(P, 0, 100);
    const int32_t w = std::min(Screen.Width(), Picture.Width());
    const int32_t h = std::min(Screen.Height(), Picture.Height());
    if (w <= 0 || h <= 0 || P == 0)
        return;
    const size_t rowBytes = 3 * static_cast<size_t>(w);
    if (P == 100) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(Screen.Row(y), Picture.Row(y), rowBytes);
        return;
    }
    static const RowBlender blendRow = ChooseRowBlender();
    const Weights weights = WeightsFor(P);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* s = Screen.Row(y);
        const uint8_t* p = Picture.Row(y);
        for (size_t i = blendRow(s, p, rowBytes, weights); i < rowBytes; ++i)
            s[i] = BlendByte(s[i], p[i], weights);
    }
}
