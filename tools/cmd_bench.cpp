// imagesaver-tool bench: how heavy each effect is on this machine at a screen size
// (--size, 1920 x 1080 by default). For every effect, the median time of one frame over
// P = 1..99, rendered by the show control's renderer, against the time of one plain copy
// of a frame, all measured in the same run. Times are the process's processor time, not the
// wall clock's: on a machine shared with other work, the time others take does not count. The row "motion" is one frame of a picture's pan
// and zoom while it stands (the whole frame redrawn from the picture, zoomed), over 99 points
// of its path.
#include <algorithm>
#include <charconv>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "tools/command.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"
#include "transitions/motion_layers.h"
#include "transitions/motion_path.h"

namespace {

const char kUsage[] =
    "bench [--size WxH] [--effects LIST]   (WxH like 3840x2160, default 1920x1080; LIST like 1-17,118, default "
    "every effect)";

// The process's processor time (one thread works here), in the clock's own ticks.
struct Clock {
    static std::clock_t now() { return std::clock(); }
};

double Milliseconds(std::clock_t ticks) { return 1000.0 * static_cast<double>(ticks) / CLOCKS_PER_SEC; }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool ParseInt(std::string_view text, int32_t& value)
{
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "1-17,118" -> the numbers; false on anything else.
bool ParseList(const std::string& text, std::vector<int32_t>& out)
{
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item(text.data() + start, comma - start);
        const size_t dash = item.find('-');
        int32_t a = 0, b = 0;
        if (dash == std::string_view::npos) {
            if (!ParseInt(item, a))
                return false;
            b = a;
        } else if (!ParseInt(item.substr(0, dash), a) || !ParseInt(item.substr(dash + 1), b)) {
            return false;
        }
        if (a < 1 || b > kEffectCount || a > b)
            return false;
        for (int32_t n = a; n <= b; ++n)
            out.push_back(n);
        start = comma + 1;
    }
    return !out.empty();
}

Bitmap Pattern(int32_t w, int32_t h, int32_t seed)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = b.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uint8_t>(x * seed + y);
            row[3 * x + 1] = static_cast<uint8_t>(y * seed - x);
            row[3 * x + 2] = static_cast<uint8_t>((x ^ y) + seed);
        }
    }
    return b;
}

int Bench(const std::vector<std::string>& args)
{
    int32_t w = 1920, h = 1080;
    std::vector<int32_t> effects;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size()) {
            const std::string& s = args[++i];
            const size_t x = s.find('x');
            if (x == std::string::npos || !ParseInt(std::string_view(s).substr(0, x), w) ||
                !ParseInt(std::string_view(s).substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384)
                return ToolUsageError("bench", "--size takes WxH, each side 1..16384");
        } else if (args[i] == "--effects" && i + 1 < args.size()) {
            if (!ParseList(args[++i], effects))
                return ToolUsageError("bench", "--effects takes numbers and ranges from 1 to " +
                                                   std::to_string(kEffectCount) + ", like 1-17,118");
        } else {
            return ToolUsageError("bench", "unknown option " + args[i]);
        }
    }
    if (effects.empty())
        for (int32_t n = 1; n <= kEffectCount; ++n)
            if (FindEffectRule(n))
                effects.push_back(n);

    const Bitmap oldPicture = Pattern(w, h, 3), newPicture = Pattern(w, h, 7);

    // One plain frame copy: what every frame starts with.
    Bitmap frame(w, h);
    std::vector<double> copies;
    for (int32_t i = 0; i < 99; ++i) {
        const auto t0 = Clock::now();
        Draw(frame, 0, 0, oldPicture);
        copies.push_back(Milliseconds(Clock::now() - t0));
    }
    const double copy = Median(copies);
    std::printf("effect\tmedian_ms\tratio_to_copy\n");
    std::printf("copy\t%.3f\t%.2f\n", copy, 1.0);

    MotionLayers layers;
    layers.Picture = newPicture;
    layers.Place = newPicture.Bounds();
    const MotionPath path{15, 30};
    std::vector<double> moves;
    for (int32_t i = 1; i <= 99; ++i) {
        const ZoomWindow window = MotionWindow(path, w, h, i / 100.0);
        const auto t0 = Clock::now();
        DrawMotionFrame(frame, layers, window);
        moves.push_back(Milliseconds(Clock::now() - t0));
    }
    const double move = Median(moves);
    std::printf("motion\t%.3f\t%.2f\n", move, copy > 0 ? move / copy : 0.0);
    for (int32_t n : effects) {
        EffectRenderer renderer(oldPicture, newPicture, n);
        std::vector<double> times;
        for (int32_t p = 1; p <= 99; ++p) {
            const auto t0 = Clock::now();
            renderer.Frame(p);
            times.push_back(Milliseconds(Clock::now() - t0));
        }
        const double median = Median(times);
        std::printf("%d\t%.3f\t%.2f\n", n, median, copy > 0 ? median / copy : 0.0);
        std::fflush(stdout);
    }
    return 0;
}

const ToolCommandRegistration registration{ToolCommand{"bench", kUsage, Bench}};

}  // namespace
