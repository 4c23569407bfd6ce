// The pivot, reference and fast path.
//
// Both paths evaluate the same floating-point expressions, each product rounded on its
// own (this file is built without contracting them into fused multiply-adds), so they
// give the same pixels even where a coordinate lies within a rounding error of a half.
// The fast path takes the products of the column offsets with C and S once per frame,
// and those of the row offset once per row.
//
// Along a row both source coordinates are monotone in x (each is a rounded linear
// function of x), so the frame pixels whose source lies inside the picture form one run.
// Its ends are found by bisection on the same expressions; inside it no test is needed.
#include "transitions/pivot_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGESAVER_PIVOT_AVX2 1
#endif

#include "graphics/reference.h"

namespace {

// Round to nearest, ties to even (the processor's default rounding mode).
inline int32_t RoundEven(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<int32_t>(std::nearbyint(v));
#endif
}

// Source coordinates far outside any picture are clamped before conversion, so that no
// angle or pivot can make the conversion overflow.
constexpr double kFar = 1e9;

inline double Clamp(double v)
{
    return std::clamp(v, -kFar, kFar);
}

// The first index in [lo, hi) where pred turns true (pred false, then true), or hi.
template <class Pred>
int32_t FirstTrue(int32_t lo, int32_t hi, Pred pred)
{
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The run [begin, end) of x where 0 <= f(x) < limit, f monotone in the direction given.
struct Run {
    int32_t begin, end;
};

template <class F>
Run InsideRun(int32_t width, int32_t limit, bool increasing, F f)
{
    if (increasing)
        return Run{FirstTrue(0, width, [&](int32_t x) { return f(x) >= 0; }),
                   FirstTrue(0, width, [&](int32_t x) { return f(x) >= limit; })};
    return Run{FirstTrue(0, width, [&](int32_t x) { return f(x) < limit; }),
               FirstTrue(0, width, [&](int32_t x) { return f(x) < 0; })};
}

#if defined(IMAGESAVER_PIVOT_AVX2)
// Eight pixels of a run at a time: their source coordinates as the rule rounds them, one
// gather of a 4-byte word per pixel (the picture's slack keeps the last one inside its
// buffer), packed to 24 bytes. Every store may write 4 bytes past the 24; the next step
// or the caller's tail writes them again, so at least 10 pixels must remain. offsets
// of the source pixels must fit 32 bits. Returns the pixels done.
__attribute__((target("avx2"))) int32_t PivotRunAvx2(uint8_t* to, const uint8_t* pictureBits, int32_t stride,
                                                     const double* xc, const double* xs, int32_t n, double dyS,
                                                     double dyC, int32_t PX, int32_t PY)
{
    const __m256d vdyS = _mm256_set1_pd(dyS), vdyC = _mm256_set1_pd(dyC);
    const __m256i vPX = _mm256_set1_epi32(PX), vPY = _mm256_set1_epi32(PY);
    const __m256i vStride = _mm256_set1_epi32(stride), three = _mm256_set1_epi32(3);
    // Per 128-bit lane: the low three bytes of each of four words, then four spare bytes.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 10 <= n; x += 8, to += 24) {
        const __m128i u0 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(xc + x), vdyS));
        const __m128i u1 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(xc + x + 4), vdyS));
        const __m128i v0 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(xs + x), vdyC));
        const __m128i v1 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(xs + x + 4), vdyC));
        const __m256i sx = _mm256_add_epi32(vPX, _mm256_setr_m128i(u0, u1));
        const __m256i sy = _mm256_add_epi32(vPY, _mm256_setr_m128i(v0, v1));
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(sy, vStride), _mm256_mullo_epi32(sx, three));
        const __m256i pixels = _mm256_shuffle_epi8(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(pictureBits), offset, 1), pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 12), _mm256_extracti128_si256(pixels, 1));
    }
    return x;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void PivotDrawReference(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle)
{
    const double S = std::sin(Angle), C = std::cos(Angle);
    const int32_t W = Picture.Width(), H = Picture.Height();
    for (int32_t y = 0; y < Screen.Height(); ++y)
        for (int32_t x = 0; x < Screen.Width(); ++x) {
            const double dx = static_cast<double>(x) - PX, dy = static_cast<double>(y) - PY;
            const int64_t sx = int64_t{PX} + RoundEven(Clamp(dx * C - dy * S));
            const int64_t sy = int64_t{PY} + RoundEven(Clamp(dx * S + dy * C));
            if (sx >= 0 && sx < W && sy >= 0 && sy < H) {
                const uint8_t* from = Picture.Row(static_cast<int32_t>(sy)) + 3 * sx;
                uint8_t* to = Screen.Row(y) + 3 * x;
                to[0] = from[0], to[1] = from[1], to[2] = from[2];
            }
        }
}

void PivotDraw(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle)
{
    if (graphics::UseReferencePaths()) {
        PivotDrawReference(Screen, Picture, PX, PY, Angle);
        return;
    }
    const int32_t FW = Screen.Width(), FH = Screen.Height();
    const int32_t W = Picture.Width(), H = Picture.Height();
    if (FW <= 0 || FH <= 0 || W <= 0 || H <= 0)
        return;
    const double S = std::sin(Angle), C = std::cos(Angle);
    if (!std::isfinite(S) || !std::isfinite(C))
        return;

    // dx * C and dx * S for every column, the very products the rule forms.
    std::vector<double> xc(static_cast<size_t>(FW)), xs(static_cast<size_t>(FW));
    for (int32_t x = 0; x < FW; ++x) {
        const double dx = static_cast<double>(x) - PX;
        xc[x] = dx * C;
        xs[x] = dx * S;
    }
    const uint8_t* pictureBits = Picture.Bits();
    const size_t pictureStride = static_cast<size_t>(Picture.Stride());
    // The vector path forms byte offsets into the picture in 32 bits.
    [[maybe_unused]] const bool offsetsFit32 = pictureStride * static_cast<size_t>(H) < (size_t{1} << 31);

    for (int32_t y = 0; y < FH; ++y) {
        const double dy = static_cast<double>(y) - PY;
        const double dyS = dy * S, dyC = dy * C;
        // The source offsets from the pivot, exactly as the rule rounds them.
        const auto u = [&](int32_t x) { return int64_t{PX} + RoundEven(Clamp(xc[x] - dyS)); };
        const auto v = [&](int32_t x) { return int64_t{PY} + RoundEven(Clamp(xs[x] + dyC)); };
        const Run rx = InsideRun(FW, W, C >= 0, u);
        const Run ry = InsideRun(FW, H, S >= 0, v);
        const int32_t begin = std::max(rx.begin, ry.begin), end = std::min(rx.end, ry.end);
        if (begin >= end)
            continue;

        uint8_t* to = Screen.Row(y) + 3 * static_cast<size_t>(begin);
        int32_t x = begin;
#if defined(IMAGESAVER_PIVOT_AVX2)
        if (offsetsFit32 && HasAvx2()) {
            const int32_t done = PivotRunAvx2(to, pictureBits, Picture.Stride(), xc.data() + x, xs.data() + x,
                                              end - x, dyS, dyC, PX, PY);
            x += done;
            to += 3 * static_cast<size_t>(done);
        }
#endif
#if defined(__SSE2__)
        const __m128d vdyS = _mm_set1_pd(dyS), vdyC = _mm_set1_pd(dyC);
        const __m128i vPX = _mm_set1_epi32(PX), vPY = _mm_set1_epi32(PY);
        for (; x + 2 <= end; x += 2, to += 6) {
            // Inside the run every coordinate is within the picture: no clamping needed.
            const __m128i sx = _mm_add_epi32(vPX, _mm_cvtpd_epi32(_mm_sub_pd(_mm_loadu_pd(&xc[x]), vdyS)));
            const __m128i sy = _mm_add_epi32(vPY, _mm_cvtpd_epi32(_mm_add_pd(_mm_loadu_pd(&xs[x]), vdyC)));
            const uint8_t* a = pictureBits + static_cast<size_t>(_mm_cvtsi128_si32(sy)) * pictureStride +
                               3 * static_cast<size_t>(_mm_cvtsi128_si32(sx));
            const uint8_t* b = pictureBits +
                               static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sy, 4))) * pictureStride +
                               3 * static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sx, 4)));
            to[0] = a[0], to[1] = a[1], to[2] = a[2];
            to[3] = b[0], to[4] = b[1], to[5] = b[2];
        }
#endif
        for (; x < end; ++x, to += 3) {
            const uint8_t* a = pictureBits + static_cast<size_t>(v(x)) * pictureStride + 3 * static_cast<size_t>(u(x));
            to[0] = a[0], to[1] = a[1], to[2] = a[2];
        }
    }
}
