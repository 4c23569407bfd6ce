/*
 * Checks MulDiv against a table: halves round away from zero, and -1 comes back for a zero divisor
 * or a result that does not fit 32 bits.
 */
#include "graphics/muldiv.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct MulDivCase {
    int32_t a, b, c, expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne)
{
    // For example, 5 * 1 / 2 = 2.5 gives 3 and -7 * 1 / 2 = -3.5 gives -4; kMax * kMax / kMax
    // gives kMax, so a product past 32 bits must not fail if the quotient fits.
    const MulDivCase cases[] = {
        {5, 1, 2, 3},     {-5, 1, 2, -3},   {-7, 1, 2, -4},  {7, 1, -2, -4},  {-7, -1, -2, -4},
        {2, 1, 3, 1},     {1, 1, 3, 0},     {-1, 1, 3, 0},   {-2, 1, 3, -1},  {800, 50, 100, 400},
        {800, 4, 90, 36}, {600, 400, 800, 300}, {801, 1, 2, 401},
        {1, 1, 0, -1},    {0, 0, 0, -1},    // a zero divisor
        {kMax, 2, 1, -1}, {kMin, -1, 1, -1},  // the result does not fit 32 bits
        {kMin, 1, 1, kMin}, {kMax, kMax, kMax, kMax}, {kMin, kMin, kMin, kMin},
        {kMax, kMax, 2, -1}, {65536, 65536, 4, 1073741824},
    };
    for (const MulDivCase& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

}  // namespace
