#include "graphics/row_gather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Every window the gather knows, the plain loop included: each must write exactly the
// run, byte for byte as the plain rule, for enlarging, shrinking and mirrored tables of
// any length, and touch nothing past the run. Windows this processor lacks fall back to
// the plain loop, so the test holds everywhere and checks the shuffles where they exist.
TEST(RowGather, EveryWindowWritesTheRunAndNothingElse)
{
    std::mt19937 rng(4242);
    auto uniform = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    constexpr size_t kSentinel = 80;
    for (uint32_t window : {0u, 16u, 128u}) {
        for (int round = 0; round < 400; ++round) {
            const int32_t sw = uniform(1, 700);
            const int32_t n = uniform(1, 700);
            std::vector<uint8_t> src(3 * static_cast<size_t>(sw) + 4);  // 4: the bitmap's slack
            for (uint8_t& b : src)
                b = static_cast<uint8_t>(rng());
            // A monotone table like the stretch rule's: source column i * sw / n, moved
            // by a start and clamped to the row, ascending or (mirrored) descending.
            const int32_t start = uniform(0, sw - 1);
            const double scale = uniform(0, 3) == 0 ? 1.0 : static_cast<double>(uniform(1, 4 * sw)) / n;
            std::vector<uint32_t> offsets(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                offsets[i] = 3 * static_cast<uint32_t>(std::min(sw - 1, start + static_cast<int32_t>(i * scale)));
            if (round % 2)
                std::reverse(offsets.begin(), offsets.end());

            std::vector<uint8_t> expected(3 * static_cast<size_t>(n) + kSentinel, 0xEE);
            for (int32_t i = 0; i < n; ++i)
                std::copy_n(src.begin() + offsets[i], 3, expected.begin() + 3 * i);
            std::vector<uint8_t> got(expected.size(), 0xEE);
            const RowGather gather(offsets, 3 * static_cast<uint32_t>(sw), window);
            gather.Run(got.data(), src.data());
            ASSERT_EQ(got, expected) << "window " << window << ", round " << round << ": " << sw << " -> " << n;

            const int32_t k0 = uniform(0, n - 1), k1 = uniform(k0, n);
            std::fill(got.begin(), got.end(), 0xEE);
            gather.Part(got.data() + 3 * k0, src.data(), k0, k1);
            for (int32_t i = 0; i < n; ++i)
                for (int b = 0; b < 3; ++b)
                    ASSERT_EQ(got[3 * i + b], i >= k0 && i < k1 ? expected[3 * i + b] : 0xEE) << "part, pixel " << i;
        }
    }
}

}  // namespace
