#include "graphics/area_scale.h"

#include <algorithm>
#include <vector>

namespace {

// Weights in 1/2^14: a row sum of 255 * 2^14 fits 22 bits, and the second pass, over the
// first's 16-bit results, stays within 32 bits.
constexpr int kWeightBits = 14;
constexpr uint32_t kOne = 1u << kWeightBits;

// The source pixels one destination pixel covers along an axis, with their weights.
struct Taps {
    std::vector<int32_t> first;    // per destination pixel: its first source pixel
    std::vector<int32_t> count;    // per destination pixel: how many
    std::vector<int32_t> offset;   // per destination pixel: where its weights start
    std::vector<uint16_t> weight;  // each destination pixel's weights sum to kOne
};

// Destination pixel i covers [i s, (i + 1) s) in units of 1/d source pixel; source pixel j
// covers [j d, (j + 1) d). The overlaps, over s, are the weights.
Taps AxisTaps(int32_t s, int32_t d)
{
    Taps t;
    t.first.resize(static_cast<size_t>(d));
    t.count.resize(static_cast<size_t>(d));
    t.offset.resize(static_cast<size_t>(d));
    const int64_t S = s, D = d;
    for (int64_t i = 0; i < D; ++i) {
        const int64_t begin = i * S, end = (i + 1) * S;
        const int64_t j0 = begin / D, j1 = (end - 1) / D;
        t.first[static_cast<size_t>(i)] = static_cast<int32_t>(j0);
        t.count[static_cast<size_t>(i)] = static_cast<int32_t>(j1 - j0 + 1);
        t.offset[static_cast<size_t>(i)] = static_cast<int32_t>(t.weight.size());
        uint32_t sum = 0;
        size_t largest = t.weight.size();
        for (int64_t j = j0; j <= j1; ++j) {
            const int64_t overlap = std::min(end, (j + 1) * D) - std::max(begin, j * D);
            const auto w = static_cast<uint16_t>((overlap * kOne + S / 2) / S);
            if (w > (largest < t.weight.size() ? t.weight[largest] : 0))
                largest = t.weight.size();
            t.weight.push_back(w);
            sum += w;
        }
        // Rounding leaves the sum a little off one: the largest weight takes the difference.
        t.weight[largest] = static_cast<uint16_t>(t.weight[largest] + kOne - sum);
    }
    return t;
}

}  // namespace

Bitmap AreaScale(const Bitmap& src, int32_t width, int32_t height)
{
    Bitmap dst(std::max(width, 1), std::max(height, 1));
    if (src.Empty())
        return dst;
    const int32_t sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    const Taps tx = AxisTaps(sw, dw), ty = AxisTaps(sh, dh);

    // Across each source row first, into 8.8 fixed point.
    const size_t rowValues = static_cast<size_t>(dw) * 3;
    std::vector<uint16_t> across(rowValues * static_cast<size_t>(sh));
    for (int32_t y = 0; y < sh; ++y) {
        const uint8_t* in = src.Row(y);
        uint16_t* out = across.data() + rowValues * static_cast<size_t>(y);
        for (int32_t x = 0; x < dw; ++x) {
            const uint8_t* p = in + 3 * tx.first[static_cast<size_t>(x)];
            const uint16_t* w = tx.weight.data() + tx.offset[static_cast<size_t>(x)];
            uint32_t b = 0, g = 0, r = 0;
            for (int32_t k = 0, n = tx.count[static_cast<size_t>(x)]; k < n; ++k, p += 3) {
                b += w[k] * p[0];
                g += w[k] * p[1];
                r += w[k] * p[2];
            }
            constexpr int shift = kWeightBits - 8;
            out[3 * x] = static_cast<uint16_t>((b + (1u << (shift - 1))) >> shift);
            out[3 * x + 1] = static_cast<uint16_t>((g + (1u << (shift - 1))) >> shift);
            out[3 * x + 2] = static_cast<uint16_t>((r + (1u << (shift - 1))) >> shift);
        }
    }
    // Then down each column.
    std::vector<uint32_t> sum(rowValues);
    for (int32_t y = 0; y < dh; ++y) {
        std::fill(sum.begin(), sum.end(), 0u);
        const uint16_t* w = ty.weight.data() + ty.offset[static_cast<size_t>(y)];
        const int32_t first = ty.first[static_cast<size_t>(y)];
        for (int32_t k = 0, n = ty.count[static_cast<size_t>(y)]; k < n; ++k) {
            const uint16_t* in = across.data() + rowValues * static_cast<size_t>(first + k);
            const uint32_t wk = w[k];
            for (size_t v = 0; v < rowValues; ++v)
                sum[v] += wk * in[v];
        }
        uint8_t* out = dst.Row(y);
        constexpr int shift = kWeightBits + 8;
        for (size_t v = 0; v < rowValues; ++v)
            out[v] = static_cast<uint8_t>((sum[v] + (1u << (shift - 1))) >> shift);
    }
    return dst;
}
