#include "graphics/blur_fill.h"

#include <algorithm>
#include <vector>

#include "graphics/area_scale.h"

namespace {

// The reduced copy's sides are the area's over this.
constexpr int32_t kReduction = 8;
constexpr int kBoxPasses = 3;

// The centre of a pw x ph picture in the proportions of a width x height area.
TRect CoveredPart(int32_t pw, int32_t ph, int32_t width, int32_t height)
{
    const int64_t wide = int64_t{pw} * height, tall = int64_t{ph} * width;
    int32_t cw = pw, ch = ph;
    if (wide > tall)
        cw = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{ph} * width + height / 2) / height));
    else
        ch = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{pw} * height + width / 2) / width));
    const int32_t x = (pw - cw) / 2, y = (ph - ch) / 2;
    return TRect{x, y, x + cw, y + ch};
}

// One box blur of radius r along a line of n values step apart, edges repeated; in and out
// must differ.
void BoxLine(const uint8_t* in, uint8_t* out, int32_t n, int32_t step, int32_t r)
{
    const int32_t window = 2 * r + 1;
    auto at = [&](int32_t i) { return static_cast<int32_t>(in[static_cast<ptrdiff_t>(std::clamp(i, 0, n - 1)) * step]); };
    int32_t sum = 0;
    for (int32_t i = -r; i <= r; ++i)
        sum += at(i);
    for (int32_t i = 0; i < n; ++i) {
        out[static_cast<ptrdiff_t>(i) * step] = static_cast<uint8_t>((sum + window / 2) / window);
        sum += at(i + r + 1) - at(i - r);
    }
}

// kBoxPasses box blurs across every row, then down every column, each channel on its own.
void Blur(Bitmap& b, int32_t r)
{
    Bitmap scratch(b.Width(), b.Height());
    const int32_t w = b.Width(), h = b.Height(), stride = b.Stride();
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        for (int32_t y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c)
                BoxLine(b.Row(y) + c, scratch.Row(y) + c, w, 3, r);
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                BoxLine(scratch.Bits() + 3 * x + c, b.Bits() + 3 * x + c, h, stride, r);
    }
}

// Where destination pixel i of d samples a line of s pixels, pixel centres aligned: the
// left pixel and the right one's weight in 1/256.
struct Tap {
    int32_t left, right, weight;
};

std::vector<Tap> BilinearTaps(int32_t s, int32_t d)
{
    std::vector<Tap> taps(static_cast<size_t>(d));
    for (int32_t i = 0; i < d; ++i) {
        // (i + 1/2) s / d - 1/2 in 1/256, clamped to the line.
        const int64_t pos = std::clamp<int64_t>(((2 * int64_t{i} + 1) * s * 256 / d - 256) / 2, 0, int64_t{s - 1} * 256);
        const auto left = static_cast<int32_t>(pos / 256);
        taps[static_cast<size_t>(i)] = Tap{left, std::min(left + 1, s - 1), static_cast<int32_t>(pos % 256)};
    }
    return taps;
}

Bitmap StretchBilinear(const Bitmap& small, int32_t width, int32_t height)
{
    Bitmap out(width, height);
    const std::vector<Tap> tx = BilinearTaps(small.Width(), width), ty = BilinearTaps(small.Height(), height);
    const size_t values = 3 * static_cast<size_t>(small.Width());
    std::vector<uint16_t> row(values);  // the two source rows blended, in 1/256
    for (int32_t y = 0; y < height; ++y) {
        const Tap& v = ty[static_cast<size_t>(y)];
        const uint8_t* a = small.Row(v.left);
        const uint8_t* b = small.Row(v.right);
        for (size_t k = 0; k < values; ++k)
            row[k] = static_cast<uint16_t>(a[k] * (256 - v.weight) + b[k] * v.weight);
        uint8_t* o = out.Row(y);
        for (int32_t x = 0; x < width; ++x, o += 3) {
            const Tap& h = tx[static_cast<size_t>(x)];
            const uint16_t* l = row.data() + 3 * h.left;
            const uint16_t* r = row.data() + 3 * h.right;
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<uint8_t>((uint32_t{l[c]} * static_cast<uint32_t>(256 - h.weight) +
                                             uint32_t{r[c]} * static_cast<uint32_t>(h.weight) + (1u << 15)) >>
                                            16);
        }
    }
    return out;
}

}  // namespace

Bitmap BlurredFill(const Bitmap& picture, int32_t width, int32_t height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (picture.Empty())
        return Bitmap(width, height);
    const int32_t sw = std::max(1, (width + kReduction - 1) / kReduction);
    const int32_t sh = std::max(1, (height + kReduction - 1) / kReduction);
    Bitmap small = AreaScale(picture, CoveredPart(picture.Width(), picture.Height(), width, height), sw, sh);
    // About a thirtieth of the area's height for each box: a blur that keeps the colours'
    // places and loses every shape.
    Blur(small, std::max(1, (std::min(sw, sh) + 15) / 30));
    for (int32_t y = 0; y < sh; ++y) {
        uint8_t* p = small.Row(y);
        for (int32_t k = 0; k < 3 * sw; ++k)
            p[k] = static_cast<uint8_t>((p[k] * kBlurFillLevel + 128) >> 8);
    }
    return StretchBilinear(small, width, height);
}
