// Stretched copies whose source rectangle reaches outside the source bitmap, replayed
// from stretch-outside.txt: 300 copies along one axis each, with every pixel the
// platform wrote and the source pixel it shows. Both the fast path and the pixel-by-pixel
// rule must write exactly those pixels and leave every other one as it was.
#include "graphics/stretch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr TColor kOld = RGB(250, 250, 250);  // blue 250: never a source pixel's
constexpr int32_t kAcross = 2;               // rows (columns) of a horizontal (vertical) copy

struct OutsideCase {
    std::string line;
    bool vertical;
    int32_t srcSize, dstSize, s0, sExt, d0, dExt;
    std::string written;  // after the colon: "x=src ..." or "none"
};

std::vector<OutsideCase> ReadCases()
{
    std::ifstream in(TEST_SOURCE_DIR "/tests/graphics/stretch-outside.txt");
    std::vector<OutsideCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        OutsideCase c;
        c.line = line;
        std::istringstream fields(line);
        std::string axis, colon;
        fields >> axis >> c.srcSize >> c.dstSize >> c.s0 >> c.sExt >> c.d0 >> c.dExt >> colon;
        c.vertical = axis == "v";
        std::getline(fields >> std::ws, c.written);
        cases.push_back(c);
    }
    return cases;
}

// Source pixel k along the axis, k' across it: red and green hold k, blue 1 + k'.
Bitmap AxisNumbered(bool vertical, int32_t size)
{
    Bitmap b(vertical ? kAcross : size, vertical ? size : kAcross);
    for (int32_t k = 0; k < size; ++k)
        for (int32_t a = 0; a < kAcross; ++a)
            b.SetPixel(vertical ? a : k, vertical ? k : a, RGB(k & 0xFF, k >> 8, 1 + a));
    return b;
}

// The written pixels of line `a` across the axis, as the reference lists them; a pixel
// taken from another line across shows as "x=?".
std::string Written(const Bitmap& dst, bool vertical, int32_t a)
{
    std::string out;
    const int32_t size = vertical ? dst.Height() : dst.Width();
    for (int32_t x = 0; x < size; ++x) {
        const TColor c = vertical ? dst.Pixel(a, x) : dst.Pixel(x, a);
        if (c == kOld)
            continue;
        out += out.empty() ? "" : " ";
        out += std::to_string(x) + "=";
        out += GetBValue(c) == 1 + a ? std::to_string(GetRValue(c) + 256 * GetGValue(c)) : "?";
    }
    return out.empty() ? "none" : out;
}

using CopyFunction = void (*)(Bitmap&, int32_t, int32_t, int32_t, int32_t, const Bitmap&, int32_t, int32_t,
                              int32_t, int32_t, const Region*);

void ReplayAll(CopyFunction copy, const char* what)
{
    const std::vector<OutsideCase> cases = ReadCases();
    ASSERT_EQ(cases.size(), 300u);
    int wrong = 0;
    for (const OutsideCase& c : cases) {
        const Bitmap src = AxisNumbered(c.vertical, c.srcSize);
        Bitmap dst(c.vertical ? kAcross : c.dstSize, c.vertical ? c.dstSize : kAcross);
        dst.Fill(kOld);
        if (c.vertical)
            copy(dst, 0, c.d0, kAcross, c.dExt, src, 0, c.s0, kAcross, c.sExt, nullptr);
        else
            copy(dst, c.d0, 0, c.dExt, kAcross, src, c.s0, 0, c.sExt, kAcross, nullptr);
        bool same = true;
        for (int32_t a = 0; a < kAcross; ++a) {
            const std::string written = Written(dst, c.vertical, a);
            EXPECT_EQ(written, c.written) << what << ": " << c.line.substr(0, c.line.find(':'));
            same = same && written == c.written;
        }
        wrong += same ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0) << what << ": " << wrong << " of " << cases.size() << " copies differ";
}

TEST(StretchCopy, SourceOutsideTheBitmapMatchesEveryReferenceCopy)
{
    ReplayAll(&StretchCopy, "fast path");
    ReplayAll(&StretchCopyReference, "pixel by pixel");
}

}  // namespace
