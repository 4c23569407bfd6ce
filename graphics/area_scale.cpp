#include "graphics/area_scale.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Weights in 1/2^14: a row sum of 255 * 2^14 fits 22 bits, and the second pass, over the
// first's 16-bit results, stays within 32 bits.
constexpr int kWeightBits = 14;
constexpr uint32_t kOne = 1u << kWeightBits;

}  // namespace

// Destination pixel i covers [i s, (i + 1) s) in units of 1/d source pixel; source pixel j
// covers [j d, (j + 1) d). The overlaps, over s, are the weights.
AreaShrinker::Taps AreaShrinker::AxisTaps(int32_t s, int32_t d)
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

AreaShrinker::AreaShrinker(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height)
    : m_dst(std::max(width, 1), std::max(height, 1)), m_sourceWidth(sourceWidth), m_sourceHeight(sourceHeight)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    m_tx = AxisTaps(sourceWidth, m_dst.Width());
    m_ty = AxisTaps(sourceHeight, m_dst.Height());
    const size_t rowValues = static_cast<size_t>(m_dst.Width()) * 3;
    m_across.resize(rowValues);
    // A source row overlaps at most this many destination rows (two when shrinking).
    const int32_t spread = (m_dst.Height() + sourceHeight - 1) / sourceHeight + 1;
    m_sum.assign(static_cast<size_t>(spread), std::vector<uint32_t>(rowValues, 0));
}

// Across the source row, into 8.8 fixed point.
void AreaShrinker::Across(const uint8_t* in)
{
    uint16_t* out = m_across.data();
    for (int32_t x = 0, dw = m_dst.Width(); x < dw; ++x) {
        const uint8_t* p = in + 3 * m_tx.first[static_cast<size_t>(x)];
        const uint16_t* w = m_tx.weight.data() + m_tx.offset[static_cast<size_t>(x)];
        uint32_t b = 0, g = 0, r = 0;
        for (int32_t k = 0, n = m_tx.count[static_cast<size_t>(x)]; k < n; ++k, p += 3) {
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

// The destination rows a source row overlaps follow the first one not yet complete; each
// keeps its sums in a slot of its own until its last source row has been added.
void AreaShrinker::AddRow(const uint8_t* bgr)
{
    if (m_row >= m_sourceHeight || m_across.empty())
        return;
    const int32_t y = m_row++;
    Across(bgr);
    const int32_t dh = m_dst.Height();
    const auto slots = static_cast<int32_t>(m_sum.size());
    for (int32_t j = m_nextOut; j < std::min(m_nextOut + slots, dh); ++j) {
        const int32_t first = m_ty.first[static_cast<size_t>(j)];
        if (y < first)
            break;
        if (y >= first + m_ty.count[static_cast<size_t>(j)])
            continue;
        const uint32_t wk = m_ty.weight[static_cast<size_t>(m_ty.offset[static_cast<size_t>(j)] + y - first)];
        uint32_t* sum = m_sum[static_cast<size_t>(j % slots)].data();
        for (size_t v = 0; v < m_across.size(); ++v)
            sum[v] += wk * m_across[v];
    }
    while (m_nextOut < dh &&
           y == m_ty.first[static_cast<size_t>(m_nextOut)] + m_ty.count[static_cast<size_t>(m_nextOut)] - 1)
        EmitRow(m_nextOut++);
}

void AreaShrinker::EmitRow(int32_t y)
{
    std::vector<uint32_t>& sum = m_sum[static_cast<size_t>(y) % m_sum.size()];
    uint8_t* out = m_dst.Row(y);
    constexpr int shift = kWeightBits + 8;
    for (size_t v = 0; v < sum.size(); ++v)
        out[v] = static_cast<uint8_t>((sum[v] + (1u << (shift - 1))) >> shift);
    std::fill(sum.begin(), sum.end(), 0u);
}

Bitmap AreaScale(const Bitmap& src, int32_t width, int32_t height)
{
    return AreaScale(src, src.Bounds(), width, height);
}

Bitmap AreaScale(const Bitmap& src, const TRect& from, int32_t width, int32_t height)
{
    const TRect part = IntersectRect(from, src.Bounds());
    if (IsRectEmpty(part))
        return Bitmap(std::max(width, 1), std::max(height, 1));
    AreaShrinker shrinker(RectWidth(part), RectHeight(part), width, height);
    for (int32_t y = part.Top; y < part.Bottom; ++y)
        shrinker.AddRow(src.Row(y) + 3 * part.Left);
    return shrinker.Take();
}
