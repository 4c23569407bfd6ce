#pragma once
// The eight orientations (EXIF and TIFF use the same values), told by where three corners
// of a stored w x h picture land in the upright one.
#include <utility>

namespace imaging_test {

struct OrientationCase {
    int orientation;
    bool swapsSides;  // the upright picture is h x w
    // Upright positions of the stored top-left, top-right and bottom-left pixels, as
    // fractions of the upright picture: 0 the first column or row, 1 the last.
    std::pair<int, int> topLeft, topRight, bottomLeft;
};

inline const OrientationCase kOrientations[] = {
    {1, false, {0, 0}, {1, 0}, {0, 1}},  // as stored
    {2, false, {1, 0}, {0, 0}, {1, 1}},  // mirrored left to right
    {3, false, {1, 1}, {0, 1}, {1, 0}},  // half a turn
    {4, false, {0, 1}, {1, 1}, {0, 0}},  // mirrored top to bottom
    {5, true, {0, 0}, {0, 1}, {1, 0}},   // transposed
    {6, true, {1, 0}, {1, 1}, {0, 0}},   // a quarter turn clockwise
    {7, true, {1, 1}, {1, 0}, {0, 1}},   // transversed
    {8, true, {0, 1}, {0, 0}, {1, 1}},   // a quarter turn counter-clockwise
};

}  // namespace imaging_test
