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
// Its ends are searched on the same expressions, starting from the ends of the row
// before; inside it no test is needed. With the old picture given, the row's pixels
// outside the run are copied from it, so that every pixel of the frame is written once.
#include "transitions/pivot_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGESAVER_PIVOT_X86 1
#endif

#include "graphics/draw.h"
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

// The same index, searched outward from a guess in steps that double, then bisected: a
// run's ends move little from one row to the next, so the last row's answer costs a few
// tests instead of a whole bisection. pred counts as true at hi.
template <class Pred>
int32_t FirstTrueFrom(int32_t lo, int32_t hi, int32_t guess, Pred pred)
{
    guess = std::clamp(guess, lo, hi);
    int32_t step = 1;
    if (guess == hi || pred(guess)) {
        for (int32_t top = guess;; step *= 2) {
            const int32_t probe = top - step;
            if (probe < lo)
                return FirstTrue(lo, top, pred);
            if (!pred(probe))
                return FirstTrue(probe + 1, top, pred);
            top = probe;
        }
    }
    for (int32_t bottom = guess;; step *= 2) {
        const int32_t probe = bottom + step;
        if (probe >= hi)
            return FirstTrue(bottom + 1, hi, pred);
        if (pred(probe))
            return FirstTrue(bottom + 1, probe, pred);
        bottom = probe;
    }
}

// The run [begin, end) of x where 0 <= f(x) < limit, f monotone in the direction given;
// near is the run of the row before, where the search starts.
struct Run {
    int32_t begin, end;
};

template <class F>
Run InsideRun(int32_t width, int32_t limit, bool increasing, Run near, F f)
{
    if (increasing)
        return Run{FirstTrueFrom(0, width, near.begin, [&](int32_t x) { return f(x) >= 0; }),
                   FirstTrueFrom(0, width, near.end, [&](int32_t x) { return f(x) >= limit; })};
    return Run{FirstTrueFrom(0, width, near.begin, [&](int32_t x) { return f(x) < limit; }),
               FirstTrueFrom(0, width, near.end, [&](int32_t x) { return f(x) < 0; })};
}

// What a frame's rows share: the products of the column offsets with C and S, exactly
// as the rule forms them, and the picture.
struct PivotFrame {
    const double* xc;
    const double* xs;
    const uint8_t* pictureBits;
    size_t pictureStride;
    int32_t PX, PY;
};

// The frame is drawn in tiles of kTileRows rows by kTileColumns columns: the pixels of a
// tile come from one small turned patch of the picture, which stays in the cache while
// the tile is drawn, where a whole row would read along a slanted line through the
// picture, every pixel from another cache line and, at steep angles, another page.
constexpr int32_t kTileRows = 16;
constexpr int32_t kTileColumns = 128;

// One row: the part of the frame that shows the picture and the row's products.
struct PivotRow {
    uint8_t* bits;
    int32_t next, end;  // the next pixel to draw and the end of the run
    double dyS, dyC;
};

// Pixels [x, end) of a row, each written exactly (two at a time where SSE2 is there).
// Frame and row come by value: the byte stores could alias fields reached by reference.
void DrawSpan(const PivotFrame f, const PivotRow row, int32_t x, int32_t end)
{
    uint8_t* to = row.bits + 3 * static_cast<size_t>(x);
#if defined(__SSE2__)
    const __m128d vdyS = _mm_set1_pd(row.dyS), vdyC = _mm_set1_pd(row.dyC);
    const __m128i vPX = _mm_set1_epi32(f.PX), vPY = _mm_set1_epi32(f.PY);
    for (; x + 2 <= end; x += 2, to += 6) {
        // Inside the run every coordinate is within the picture: no clamping needed.
        const __m128i sx = _mm_add_epi32(vPX, _mm_cvtpd_epi32(_mm_sub_pd(_mm_loadu_pd(f.xc + x), vdyS)));
        const __m128i sy = _mm_add_epi32(vPY, _mm_cvtpd_epi32(_mm_add_pd(_mm_loadu_pd(f.xs + x), vdyC)));
        const uint8_t* a = f.pictureBits + static_cast<size_t>(_mm_cvtsi128_si32(sy)) * f.pictureStride +
                           3 * static_cast<size_t>(_mm_cvtsi128_si32(sx));
        const uint8_t* b = f.pictureBits +
                           static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sy, 4))) * f.pictureStride +
                           3 * static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sx, 4)));
        to[0] = a[0], to[1] = a[1], to[2] = a[2];
        to[3] = b[0], to[4] = b[1], to[5] = b[2];
    }
#endif
    for (; x < end; ++x, to += 3) {
        const int64_t sx = int64_t{f.PX} + RoundEven(f.xc[x] - row.dyS);
        const int64_t sy = int64_t{f.PY} + RoundEven(f.xs[x] + row.dyC);
        const uint8_t* a = f.pictureBits + static_cast<size_t>(sy) * f.pictureStride + 3 * static_cast<size_t>(sx);
        to[0] = a[0], to[1] = a[1], to[2] = a[2];
    }
}

#if defined(IMAGESAVER_PIVOT_X86)
// The vector paths draw a band of rows tile by tile, a group of pixels at a time: their
// source coordinates as the rule rounds them, one gather of a 4-byte word per pixel (the
// picture's slack keeps the last one inside its buffer), each word's low three bytes
// packed together. A row's groups may run past a tile's right edge; the row goes on from
// where they stopped in the next tile. Byte offsets of the source pixels must fit 32 bits.

// The constants of a band's groups.
struct Avx2Constants {
    __m256i PX, PY, Stride, Pack;
};

__attribute__((target("avx2"), always_inline)) inline __m256i GroupAvx2(const double* xc, const double* xs,
                                                                         const int* bits, __m256d dyS,
                                                                         __m256d dyC, const Avx2Constants& k)
{
    const __m128i u0 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(xc), dyS));
    const __m128i u1 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(xc + 4), dyS));
    const __m128i v0 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(xs), dyC));
    const __m128i v1 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(xs + 4), dyC));
    const __m256i sx = _mm256_add_epi32(k.PX, _mm256_setr_m128i(u0, u1));
    const __m256i sy = _mm256_add_epi32(k.PY, _mm256_setr_m128i(v0, v1));
    const __m256i offset =
        _mm256_add_epi32(_mm256_mullo_epi32(sy, k.Stride), _mm256_add_epi32(sx, _mm256_add_epi32(sx, sx)));
    return _mm256_shuffle_epi8(_mm256_i32gather_epi32(bits, offset, 1), k.Pack);
}

// Eight pixels at a time. A group's store writes 4 bytes past its 24, which the next
// group writes again; so the groups with fewer than two pixels of the run after them
// store exactly, and the last pixels, fewer than eight, are drawn by DrawSpan.
__attribute__((target("avx2"))) void DrawBandAvx2(const PivotFrame& f, std::span<PivotRow> rows,
                                                  int32_t bandBegin, int32_t bandEnd)
{
    const Avx2Constants k{
        _mm256_set1_epi32(f.PX), _mm256_set1_epi32(f.PY), _mm256_set1_epi32(static_cast<int32_t>(f.pictureStride)),
        // Per 128-bit lane: the low three bytes of each of four words, then four spare bytes.
        _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                         0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)};
    // Locals, not the structures' fields: the byte stores could alias those.
    const double* const xc = f.xc;
    const double* const xs = f.xs;
    const int* const bits = reinterpret_cast<const int*>(f.pictureBits);
    for (int32_t x0 = bandBegin; x0 < bandEnd; x0 += kTileColumns) {
        const int32_t x1 = x0 + kTileColumns;
        for (PivotRow& row : rows) {
            int32_t x = row.next;
            const int32_t end = row.end;
            if (x >= x1 || x >= end)
                continue;
            const __m256d vdyS = _mm256_set1_pd(row.dyS), vdyC = _mm256_set1_pd(row.dyC);
            uint8_t* to = row.bits + 3 * static_cast<size_t>(x);
            for (const int32_t stop = std::min(x1, end - 9); x < stop; x += 8, to += 24) {
                const __m256i pixels = GroupAvx2(xc + x, xs + x, bits, vdyS, vdyC, k);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(pixels));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 12), _mm256_extracti128_si256(pixels, 1));
            }
            if (x < end - 9) {
                row.next = x;
                continue;
            }
            if (x + 8 <= end) {
                const __m256i pixels = GroupAvx2(xc + x, xs + x, bits, vdyS, vdyC, k);
                const __m128i high = _mm256_extracti128_si256(pixels, 1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(pixels));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 12), high);
                const int32_t last = _mm_extract_epi32(high, 2);
                std::memcpy(to + 20, &last, 4);
                x += 8;
            }
            DrawSpan(f, row, x, end);
            row.next = end;
        }
    }
}

// GCC 12's AVX-512 intrinsics start their results from an undefined vector, which its
// own uninitialised-value warnings then flag in every caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
struct Avx512Constants {
    __m512i PX, PY, Stride, Pack, Join;
};

// mask: the group's pixels, one bit each (0xFFFF for a whole group).
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i GroupAvx512(
    const double* xc, const double* xs, const void* bits, __m512d dyS, __m512d dyC, __mmask16 mask,
    const Avx512Constants& k)
{
    const __mmask8 low = static_cast<__mmask8>(mask), high = static_cast<__mmask8>(mask >> 8);
    const __m256i u0 = _mm512_cvtpd_epi32(_mm512_sub_pd(_mm512_maskz_loadu_pd(low, xc), dyS));
    const __m256i u1 = _mm512_cvtpd_epi32(_mm512_sub_pd(_mm512_maskz_loadu_pd(high, xc + 8), dyS));
    const __m256i v0 = _mm512_cvtpd_epi32(_mm512_add_pd(_mm512_maskz_loadu_pd(low, xs), dyC));
    const __m256i v1 = _mm512_cvtpd_epi32(_mm512_add_pd(_mm512_maskz_loadu_pd(high, xs + 8), dyC));
    const __m512i sx = _mm512_add_epi32(k.PX, _mm512_inserti64x4(_mm512_castsi256_si512(u0), u1, 1));
    const __m512i sy = _mm512_add_epi32(k.PY, _mm512_inserti64x4(_mm512_castsi256_si512(v0), v1, 1));
    const __m512i offset =
        _mm512_add_epi32(_mm512_mullo_epi32(sy, k.Stride), _mm512_add_epi32(sx, _mm512_add_epi32(sx, sx)));
    const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), mask, offset, bits, 1);
    return _mm512_permutexvar_epi32(k.Join, _mm512_shuffle_epi8(words, k.Pack));
}

// Sixteen pixels at a time, every store exact under a mask, the last group of a run too.
__attribute__((target("avx512f,avx512bw"))) void DrawBandAvx512(const PivotFrame& f, std::span<PivotRow> rows,
                                                               int32_t bandBegin, int32_t bandEnd)
{
    const Avx512Constants k{
        _mm512_set1_epi32(f.PX), _mm512_set1_epi32(f.PY), _mm512_set1_epi32(static_cast<int32_t>(f.pictureStride)),
        // Per 128-bit lane: the low three bytes of each of four words to the lane's first
        // 12 bytes; then the lanes' 12 bytes moved together, 48 bytes in all.
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)),
        _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15)};
    const double* const xc = f.xc;
    const double* const xs = f.xs;
    const void* const bits = f.pictureBits;
    for (int32_t x0 = bandBegin; x0 < bandEnd; x0 += kTileColumns) {
        const int32_t x1 = x0 + kTileColumns;
        for (PivotRow& row : rows) {
            int32_t x = row.next;
            const int32_t end = row.end;
            if (x >= x1 || x >= end)
                continue;
            const __m512d vdyS = _mm512_set1_pd(row.dyS), vdyC = _mm512_set1_pd(row.dyC);
            uint8_t* to = row.bits + 3 * static_cast<size_t>(x);
            for (const int32_t stop = std::min(x1, end - 15); x < stop; x += 16, to += 48)
                _mm512_mask_storeu_epi32(to, 0x0FFF, GroupAvx512(xc + x, xs + x, bits, vdyS, vdyC, 0xFFFF, k));
            if (x < end - 15) {
                row.next = x;
                continue;
            }
            if (x < end) {
                const int32_t n = end - x;
                const auto pixels = static_cast<__mmask16>((1u << n) - 1);
                _mm512_mask_storeu_epi8(to, (uint64_t{1} << (3 * n)) - 1,
                                        GroupAvx512(xc + x, xs + x, bits, vdyS, vdyC, pixels, k));
            }
            row.next = end;
        }
    }
}
#pragma GCC diagnostic pop
#endif

// The old picture's pixels of a row outside the run [begin, end) (all of them for an
// empty run).
void CopyOutside(uint8_t* to, const uint8_t* from, int32_t width, int32_t begin, int32_t end)
{
    if (begin >= end) {
        std::memcpy(to, from, 3 * static_cast<size_t>(width));
        return;
    }
    std::memcpy(to, from, 3 * static_cast<size_t>(begin));
    std::memcpy(to + 3 * static_cast<size_t>(end), from + 3 * static_cast<size_t>(end),
                3 * static_cast<size_t>(width - end));
}

// The widest vector path the processor has.
PivotPath WidestPath()
{
#if defined(IMAGESAVER_PIVOT_X86)
    static const PivotPath widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                        ? PivotPath::Avx512
                                    : __builtin_cpu_supports("avx2") ? PivotPath::Avx2
                                                                     : PivotPath::Portable;
    return widest;
#else
    return PivotPath::Portable;
#endif
}

// Working memory kept from frame to frame.
struct PivotScratch {
    std::vector<double> xc, xs;
    std::vector<PivotRow> rows;
};

}  // namespace

void PivotDrawReference(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle,
                        const Bitmap* Old)
{
    if (Old)
        Draw(Screen, 0, 0, *Old);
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

bool PivotPathAvailable(PivotPath path)
{
    return static_cast<int>(path) <= static_cast<int>(WidestPath());
}

void PivotDraw(Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle, const Bitmap* Old)
{
    if (graphics::UseReferencePaths())
        PivotDrawReference(Screen, Picture, PX, PY, Angle, Old);
    else
        PivotDrawWith(WidestPath(), Screen, Picture, PX, PY, Angle, Old);
}

void PivotDrawWith(PivotPath path, Bitmap& Screen, const Bitmap& Picture, int32_t PX, int32_t PY, double Angle,
                   const Bitmap* Old)
{
    const int32_t FW = Screen.Width(), FH = Screen.Height();
    const int32_t W = Picture.Width(), H = Picture.Height();
    const double S = std::sin(Angle), C = std::cos(Angle);
    if (Old && (Old->Width() != FW || Old->Height() != FH || FW <= 0 || FH <= 0 || W <= 0 || H <= 0 ||
                !std::isfinite(S) || !std::isfinite(C))) {
        Draw(Screen, 0, 0, *Old);
        Old = nullptr;
    }
    if (FW <= 0 || FH <= 0 || W <= 0 || H <= 0 || !std::isfinite(S) || !std::isfinite(C))
        return;

    thread_local PivotScratch scratch;
    scratch.xc.resize(static_cast<size_t>(FW));
    scratch.xs.resize(static_cast<size_t>(FW));
    double* xc = scratch.xc.data();
    double* xs = scratch.xs.data();
    // dx * C and dx * S for every column, the very products the rule forms.
    for (int32_t x = 0; x < FW; ++x) {
        const double dx = static_cast<double>(x) - PX;
        xc[x] = dx * C;
        xs[x] = dx * S;
    }
    const PivotFrame f{xc, xs, Picture.Bits(), static_cast<size_t>(Picture.Stride()), PX, PY};
    // The vector paths form byte offsets into the picture in 32 bits.
    if (f.pictureStride * static_cast<size_t>(H) >= (size_t{1} << 31) || !PivotPathAvailable(path))
        path = PivotPath::Portable;

    std::vector<PivotRow>& rows = scratch.rows;
    Run nearX{0, FW}, nearY{0, FW};
    for (int32_t y0 = 0; y0 < FH; y0 += kTileRows) {
        // The band's rows and their runs.
        rows.clear();
        int32_t bandBegin = FW, bandEnd = 0;
        for (int32_t y = y0; y < std::min(FH, y0 + kTileRows); ++y) {
            const double dy = static_cast<double>(y) - PY;
            const double dyS = dy * S, dyC = dy * C;
            // The source offsets from the pivot, exactly as the rule rounds them.
            const auto u = [&](int32_t x) { return int64_t{PX} + RoundEven(Clamp(xc[x] - dyS)); };
            const auto v = [&](int32_t x) { return int64_t{PY} + RoundEven(Clamp(xs[x] + dyC)); };
            nearX = InsideRun(FW, W, C >= 0, nearX, u);
            nearY = InsideRun(FW, H, S >= 0, nearY, v);
            const int32_t begin = std::max(nearX.begin, nearY.begin), end = std::min(nearX.end, nearY.end);
            if (Old)
                CopyOutside(Screen.Row(y), Old->Row(y), FW, begin, end);
            if (begin >= end)
                continue;
            rows.push_back(PivotRow{Screen.Row(y), begin, end, dyS, dyC});
            bandBegin = std::min(bandBegin, begin);
            bandEnd = std::max(bandEnd, end);
        }
        switch (path) {
#if defined(IMAGESAVER_PIVOT_X86)
        case PivotPath::Avx512: DrawBandAvx512(f, rows, bandBegin, bandEnd); break;
        case PivotPath::Avx2: DrawBandAvx2(f, rows, bandBegin, bandEnd); break;
#endif
        default:
            for (int32_t x0 = bandBegin; x0 < bandEnd; x0 += kTileColumns)
                for (PivotRow& row : rows) {
                    const int32_t stop = std::min(x0 + kTileColumns, row.end);
                    if (row.next < stop) {
                        DrawSpan(f, row, row.next, stop);
                        row.next = stop;
                    }
                }
            break;
        }
    }
}
