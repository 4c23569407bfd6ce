#pragma once
// Shared by the imaging tests: fixture files and the pixel patterns they were made from.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/color.h"

namespace imaging_test {

inline std::filesystem::path FixturePath(const std::string& name)
{
    return std::filesystem::path(TEST_SOURCE_DIR) / "tests/imaging/fixtures" / name;
}

inline std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Where a JPEG's first scan's entropy-coded data starts (after the first SOS segment); 0
// when it has none.
inline size_t FirstScanData(const std::vector<uint8_t>& jpeg)
{
    for (size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    return 0;
}

// colour: 5 x 3, fifteen distinct colours, rows top-down.
inline const TColor kColour[3][5] = {
    {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)},
    {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(128, 128, 128), RGB(64, 32, 16)},
    {RGB(16, 32, 64), RGB(200, 100, 50), RGB(50, 100, 200), RGB(10, 200, 10), RGB(250, 250, 5)},
};
// grey: 5 x 3 grey levels.
inline const uint8_t kGrey[3][5] = {{0, 32, 64, 96, 128}, {160, 192, 224, 255, 17}, {34, 51, 68, 85, 102}};
// mono: 5 x 3, true = black.
inline const bool kMono[3][5] = {{1, 0, 1, 0, 1}, {0, 1, 0, 1, 0}, {1, 1, 0, 0, 1}};
// alpha: 2 x 2 red, green / blue, white with coverage 255, 128 / 0, 255.
inline const TColor kAlphaColour[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(255, 255, 255)}};
inline const uint8_t kAlphaCover[2][2] = {{255, 128}, {0, 255}};

}  // namespace imaging_test
