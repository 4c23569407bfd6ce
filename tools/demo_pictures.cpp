#include "tools/demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace demo {

namespace {

struct Rgb {
    double r, g, b;  // 0..255
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

TColor ToColor(Rgb c)
{
    auto channel = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return RGB(channel(c.r), channel(c.g), channel(c.b));
}

// Hue 0..1 at full saturation and the given value.
Rgb Hue(double h, double value)
{
    h = (h - std::floor(h)) * 6;
    const double f = h - std::floor(h);
    const double v = 255 * value, p = 0, q = v * (1 - f), t = v * f;
    switch (static_cast<int>(h) % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// A repeatable pseudo-random value 0..1 for a grid cell (no state, so pictures repeat exactly).
double Hash(int32_t x, int32_t y)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

Bitmap Paint(int32_t width, int32_t height, const std::function<Rgb(int32_t, int32_t)>& pixel)
{
    Bitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, ToColor(pixel(x, y)));
    }
    return bitmap;
}

}  // namespace

Bitmap PaintSunrise(int32_t width, int32_t height)
{
    const double w = width, h = height;
    const double sunX = 0.68 * w, sunY = 0.58 * h, sunR = 0.09 * std::min(w, h) * 1.4;
    return Paint(width, height, [=](int32_t x, int32_t y) {
        const double hill = h * (0.70 + 0.05 * std::sin(x / w * 9) + 0.025 * std::sin(x / w * 23 + 1));
        if (y >= hill)
            return Mix({70, 150, 60}, {20, 70, 30}, (y - hill) / (h - hill + 1));
        const double d = std::hypot(x - sunX, y - sunY);
        if (d < sunR)
            return Mix({255, 250, 200}, {255, 200, 60}, d / sunR);
        const Rgb sky = Mix({30, 60, 150}, {250, 150, 80}, y / hill);
        return Mix({255, 220, 120}, sky, (d - sunR) / (2.5 * sunR));
    });
}

Bitmap PaintTower(int32_t width, int32_t height)
{
    const double w = width, h = height;
    const double left = 0.38 * w, right = 0.62 * w, top = 0.30 * h, roof = 0.18 * h;
    return Paint(width, height, [=](int32_t x, int32_t y) -> Rgb {
        const double half = (right - left) / 2, middle = (left + right) / 2;
        const bool inRoof = y >= roof && y < top && std::abs(x - middle) <= half * (y - roof) / (top - roof);
        if (inRoof)
            return {120, 40, 40};
        if (x >= left && x < right && y >= top) {
            const int32_t wx = static_cast<int32_t>((x - left) / (right - left) * 4);
            const int32_t wy = static_cast<int32_t>((y - top) / (0.06 * h));
            const double fx = (x - left) / (right - left) * 4 - wx, fy = (y - top) / (0.06 * h) - wy;
            const bool window = fx > 0.3 && fx < 0.7 && fy > 0.3 && fy < 0.75;
            if (window)
                return Hash(wx, wy) > 0.35 ? Rgb{255, 210, 90} : Rgb{40, 40, 50};
            return {110, 105, 100};
        }
        if (Hash(x, y) > 0.9992)
            return {255, 255, 255};
        return Mix({10, 10, 40}, {70, 40, 110}, y / h);
    });
}

Bitmap PaintRings(int32_t width, int32_t height)
{
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) / 2.0;
    return Paint(width, height, [=](int32_t x, int32_t y) {
        const double d = std::hypot(x - cx, y - cy) / r;
        const double band = std::fmod(d * 8, 1.0);
        return Hue(d * 0.9 + 0.05, band < 0.85 ? 0.95 : 0.55);
    });
}

Bitmap PaintWaves(int32_t width, int32_t height)
{
    const double w = width, h = height;
    return Paint(width, height, [=](int32_t x, int32_t y) {
        const double sea = 0.35 * h;
        if (y < sea)
            return Mix({200, 225, 245}, {120, 170, 230}, y / sea);
        const double depth = (y - sea) / (h - sea);
        const double wave = std::sin(x / w * 2 * std::numbers::pi * (3 + 6 * depth) + depth * 40);
        return Mix(Mix({60, 140, 200}, {10, 40, 90}, depth), {230, 245, 255}, wave > 0.93 ? 0.6 : 0.0);
    });
}

Bitmap PaintMountains(int32_t width, int32_t height)
{
    const double w = width, h = height;
    return Paint(width, height, [=](int32_t x, int32_t y) {
        Rgb c = Mix({250, 200, 170}, {170, 190, 230}, y / h);
        for (int layer = 0; layer < 4; ++layer) {
            const double base = h * (0.45 + 0.13 * layer);
            const double ridge = base - h * 0.12 * (std::abs(std::sin(x / w * (3 + 2 * layer) + layer)) +
                                                   0.3 * std::sin(x / w * (17 + 5 * layer)));
            if (y >= ridge)
                c = Mix({90, 80, 120}, {25, 35, 40}, layer / 3.0);
        }
        return c;
    });
}

Bitmap PaintChecks(int32_t width, int32_t height)
{
    return Paint(width, height, [=](int32_t x, int32_t y) {
        const int32_t cx = x * 8 / std::max(width, 1), cy = y * 6 / std::max(height, 1);
        return (cx + cy) % 2 ? Hue((cx + cy * 8) / 48.0, 0.9) : Rgb{245, 245, 235};
    });
}

Bitmap PaintStripes(int32_t width, int32_t height)
{
    return Paint(width, height, [=](int32_t x, int32_t y) {
        const int32_t stripe = ((x + y) / 40) % 3;
        const Rgb colours[3] = {{220, 60, 70}, {250, 230, 210}, {40, 90, 160}};
        return colours[stripe];
    });
}

Bitmap PaintTile(int32_t width, int32_t height)
{
    return Paint(width, height, [=](int32_t x, int32_t y) {
        const double u = std::abs(x - width / 2.0) / width, v = std::abs(y - height / 2.0) / height;
        return u + v < 0.25 ? Rgb{40, 70, 75} : Rgb{28, 40, 46};
    });
}

}  // namespace demo
