#pragma once
// Copies the bytes of a row whose mask byte is 0xFF and keeps the others: drawing through
// a clip region whose band holds many narrow spans (bars, blinds, speckles) costs one
// pass over the band's width per row instead of a copy call per span. The vector width
// is chosen at run time (AVX2, else SSE2).
#include <cstddef>
#include <cstdint>

// d[i] := s[i] where mask[i] is 0xFF, for 0 <= i < n; mask bytes are 0x00 or 0xFF.
void MaskedCopyRow(uint8_t* d, const uint8_t* s, const uint8_t* mask, size_t n);
