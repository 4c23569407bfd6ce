// Watches the screen while the show starts: the time from the program's start to the
// first complete frame on the screen, and the frames per second of the transitions that
// follow. The screen is read a few pixels at a time from the X server, as often as it
// answers, so every frame that reaches the screen is seen.
//
//   show_probe [--centre] <transitions> <first colour> <second colour> <program> [arguments...]
//
// Colours are "r,g,b". With --centre only the middle of the screen must show the first
// colour, within 8 in each channel (a photo that leaves bars, a JPEG's colours). The show is expected to start with a picture of the first colour
// and then change between the two with a fade, every frame changing every pixel. Prints
// one line per figure; exit code 1 when the show does not do so within 20 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

bool ParseRgb(const char* text, Rgb& c)
{
    return std::sscanf(text, "%d,%d,%d", &c.r, &c.g, &c.b) == 3;
}

Rgb PixelAt(Display* d, Window root, int x, int y)
{
    XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return {};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
}

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool centreOnly = argc > 1 && std::string(argv[1]) == "--centre";
    if (centreOnly) {
        --argc;
        ++argv;
    }
    Rgb first, second;
    if (argc < 5 || !ParseRgb(argv[2], first) || !ParseRgb(argv[3], second)) {
        std::fprintf(stderr, "usage: show_probe <transitions> <r,g,b> <r,g,b> <program> [arguments...]\n");
        return 2;
    }
    const int transitions = std::atoi(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "show_probe: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(d);
    const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    std::vector<std::pair<int, int>> corners = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}};
    if (centreOnly)
        corners = {{w / 2, h / 2}};
    const int tolerance = centreOnly ? 8 : 0;

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[4], argv + 4);
        _exit(127);
    }
    const auto deadline = start + std::chrono::seconds(20);
    auto allAre = [&](const Rgb& c) {
        for (auto [x, y] : corners) {
            const Rgb p = PixelAt(d, root, x, y);
            if (std::abs(p.r - c.r) > tolerance || std::abs(p.g - c.g) > tolerance || std::abs(p.b - c.b) > tolerance)
                return false;
        }
        return true;
    };

    int status = 1;
    while (Clock::now() < deadline && !allAre(first))
        ;
    if (Clock::now() < deadline) {
        std::printf("first complete frame: %.0f ms after start\n", Ms(start, Clock::now()));
        double frames = 0, ms = 0;
        Rgb from = first, to = second;
        int done = 0;
        for (; done < transitions && Clock::now() < deadline; ++done) {
            // The first frame that leaves the old picture, then every change up to the new one.
            Rgb shown = from;
            while (Clock::now() < deadline && (shown = PixelAt(d, root, w / 2, h / 2)) == from)
                ;
            const Clock::time_point began = Clock::now();
            int changes = 0;
            while (Clock::now() < deadline && !(shown == to)) {
                const Rgb now = PixelAt(d, root, w / 2, h / 2);
                if (!(now == shown)) {
                    ++changes;
                    shown = now;
                }
            }
            frames += changes;
            ms += Ms(began, Clock::now());
            std::swap(from, to);
        }
        if (done == transitions && Clock::now() < deadline) {
            std::printf("transition frames: %.0f over %.0f ms in %d transitions: %.1f frames per second\n", frames, ms,
                        transitions, ms > 0 ? frames * 1000.0 / ms : 0.0);
            status = 0;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(d);
    if (status != 0)
        std::fprintf(stderr, "show_probe: the show did not show the expected pictures in time\n");
    return status;
}
