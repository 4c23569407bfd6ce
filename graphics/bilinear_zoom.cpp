// Each source row the window needs is first resampled across (each destination column
// blends the two source pixels beside its sample), and kept while the destination rows that
// fall between it and the next one need it: enlarging, most source rows serve two
// destination rows. Each destination row then blends its two resampled rows, a plain loop
// over bytes that the compiler vectorises.
//
// Both passes use SSE2 where the compiler offers it (every x86-64), plain words elsewhere
// (or when IMAGESAVER_PLAIN_ZOOM is defined); the two give the same bytes.
#include "graphics/bilinear_zoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__) && !defined(IMAGESAVER_PLAIN_ZOOM)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kUnit = 256;  // sub-pixel steps per source pixel

// One axis: for destination pixel i the source pixel at or before its sample and the weight
// of the one after it, 0..255 (0 at the source's last pixel, whose neighbour is never used).
struct Tap {
    int32_t before, weight;
};

std::vector<Tap> Taps(int32_t count, int32_t firstIndex, double start, double step, int32_t sourceLength)
{
    std::vector<Tap> taps(static_cast<size_t>(count));
    const int64_t last = int64_t{sourceLength - 1} * kUnit;
    for (int32_t i = 0; i < count; ++i) {
        // The centre of destination pixel firstIndex + i, in source pixels whose centres are whole.
        const double centre = start + (firstIndex + i + 0.5) * step - 0.5;
        const int64_t p = std::clamp<int64_t>(std::llround(centre * kUnit), 0, last);
        taps[static_cast<size_t>(i)] = Tap{static_cast<int32_t>(p / kUnit), static_cast<int32_t>(p % kUnit)};
    }
    return taps;
}

#if defined(__SSE2__) && !defined(IMAGESAVER_PLAIN_ZOOM)

// The columns as the row pass reads them: each one's byte offset in the source row, and its
// weights for the 16-bit lanes of the 8 bytes read there (before x3, after x3, 0, 0).
struct Columns {
    explicit Columns(const std::vector<Tap>& taps, int32_t sourceWidth)
    {
        offsets.reserve(taps.size());
        weights.reserve(taps.size());
        for (const Tap& c : taps) {
            offsets.push_back(3 * c.before);
            const auto a = static_cast<int16_t>(kUnit - c.weight), b = static_cast<int16_t>(c.weight);
            weights.push_back(Lanes{{a, a, a, b, b, b, 0, 0}});
        }
        // The 8 bytes read at the last source pixel would reach past the picture; there the
        // pass reads from 3 bytes before, weighted to take only the last pixel.
        for (size_t i = 0; i < taps.size(); ++i)
            if (taps[i].before == sourceWidth - 1 && sourceWidth > 1) {
                offsets[i] -= 3;
                weights[i] = Lanes{{0, 0, 0, kUnit, kUnit, kUnit, 0, 0}};
            }
    }
    struct alignas(16) Lanes {
        int16_t w[8];
    };
    std::vector<int32_t> offsets;
    std::vector<Lanes> weights;
};

// One destination pixel a step: the 8 bytes from the pixel before (its 3 and the next
// pixel's 3) widened to 16-bit lanes, weighted, and the after half added onto the before.
void ResampleRow(const Bitmap& source, int32_t y, const Columns& columns, uint8_t* out)
{
    const uint8_t* row = source.Row(y);
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const size_t n = columns.offsets.size();
    if (source.Width() == 1) {
        for (size_t i = 0; i < n; ++i)
            std::memcpy(out + 3 * i, row, 3);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns.offsets[i]));
        __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_load_si128(reinterpret_cast<const __m128i*>(columns.weights[i].w)));
        v = _mm_add_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 6)), half);
        v = _mm_packus_epi16(_mm_srli_epi16(v, 8), zero);
        const auto packed = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
        std::memcpy(out + 3 * i, &packed, 4);
    }
}

// out = (a * (256 - weight) + b * weight + 128) / 256, byte by byte.
void BlendRows(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t weight, size_t bytes)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(kUnit - weight));
    const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(weight));
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // Each lane stays below 2^16: at most 255 * 256 + 128.
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wa),
                                                       _mm_mullo_epi16(_mm_unpacklo_epi8(z, zero), wb)),
                                         half);
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wa),
                                                       _mm_mullo_epi16(_mm_unpackhi_epi8(z, zero), wb)),
                                         half);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
    for (; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] * (kUnit - weight) + b[i] * weight + 128) >> 8);
}

#else

struct Columns {
    Columns(std::vector<Tap> taps, int32_t) : taps(std::move(taps)) {}
    std::vector<Tap> taps;
};

// B, G, R of a pixel in the low 16 bits of three lanes.
inline uint64_t Lanes(const uint8_t* pixel)
{
    uint32_t v;
    std::memcpy(&v, pixel, 4);
    return (v & 0xFFu) | (uint64_t{v & 0xFF00u} << 8) | (uint64_t{v & 0xFF0000u} << 16);
}

// The three channels of a pixel blended at once, each in its own 16-bit lane of a 64-bit
// word; a pixel is read as one 4-byte word (a bitmap keeps slack past its last pixel for
// that), its fourth byte dropped.
void ResampleRow(const Bitmap& source, int32_t y, const Columns& columns, uint8_t* out)
{
    const uint8_t* row = source.Row(y);
    for (const Tap& c : columns.taps) {
        const uint8_t* p = row + 3 * c.before;
        const auto after = static_cast<uint64_t>(c.weight);
        // Each lane stays below 2^16: at most 255 * 256 + 128.
        uint64_t v = Lanes(p) * (kUnit - after) + Lanes(p + 3) * after + 0x0080'0080'0080u;
        v >>= 8;
        const auto packed = static_cast<uint32_t>((v & 0xFFu) | ((v >> 8) & 0xFF00u) | ((v >> 16) & 0xFF0000u));
        std::memcpy(out, &packed, 4);
        out += 3;
    }
}

void BlendRows(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t weight, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] * (kUnit - weight) + b[i] * weight + 128) >> 8);
}

#endif

}  // namespace

void BilinearZoom(Bitmap& dest, const TRect& r, const Bitmap& source, const ZoomWindow& window)
{
    const TRect area = IntersectRect(r, dest.Bounds());
    if (IsRectEmpty(area) || source.Empty() || !(window.Step > 0) || !std::isfinite(window.Left) ||
        !std::isfinite(window.Top) || !std::isfinite(window.Step))
        return;
    const int32_t w = RectWidth(area), h = RectHeight(area);
    const Columns columns(Taps(w, area.Left - r.Left, window.Left, window.Step, source.Width()), source.Width());
    const std::vector<Tap> rows = Taps(h, area.Top - r.Top, window.Top, window.Step, source.Height());

    // Two resampled source rows, each with the source row it holds (-1: none yet).
    const size_t bytes = 3 * static_cast<size_t>(w);
    std::array<std::vector<uint8_t>, 2> kept{std::vector<uint8_t>(bytes + 1), std::vector<uint8_t>(bytes + 1)};
    std::array<int32_t, 2> keptRow{-1, -1};
    // The resampled row y, made in the slot that does not hold keep.
    const auto resampled = [&](int32_t y, int32_t keep) -> const uint8_t* {
        for (size_t i = 0; i < 2; ++i)
            if (keptRow[i] == y)
                return kept[i].data();
        const size_t slot = keptRow[0] == keep ? 1 : 0;
        ResampleRow(source, y, columns, kept[slot].data());
        keptRow[slot] = y;
        return kept[slot].data();
    };

    const int32_t lastRow = source.Height() - 1;
    for (int32_t y = 0; y < h; ++y) {
        const Tap& row = rows[static_cast<size_t>(y)];
        uint8_t* out = dest.Row(area.Top + y) + 3 * area.Left;
        const uint8_t* a = resampled(row.before, -1);
        if (row.weight == 0 || row.before == lastRow) {
            std::memcpy(out, a, bytes);
            continue;
        }
        const uint8_t* b = resampled(row.before + 1, row.before);
        BlendRows(out, a, b, row.weight, bytes);
    }
}
