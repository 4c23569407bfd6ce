#pragma once
// The platform's multiply-then-divide: a * b / c with a 64-bit product, the quotient
// rounded to nearest with halves away from zero (5/2 = 3, -5/2 = -3, -7/2 = -4);
// -1 when c is 0 or the result does not fit in 32 bits. Stands in for MulDiv.
#include <cstdint>

int32_t MulDiv(int32_t a, int32_t b, int32_t c);
