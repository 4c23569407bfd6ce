// The checksum table: every effect that has a rule, rendered at fixed progress values
// into fixed generated pictures with a pinned random seed, its frame hashed and compared
// with the checked-in table effect_checksums.txt ("effect progress size = hash"). A diff
// of the table names the effect, the progress and the size that changed.
//
// The table is produced by the code once its frames have been checked by eye and by
// their rules, never typed: run this test with IMAGESAVER_UPDATE_CHECKSUMS=1 to write it
// again, then review the diff.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/random.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"

namespace {

const std::string kTablePath = std::string(TEST_SOURCE_DIR) + "/tests/transitions/effect_checksums.txt";
constexpr uint32_t kSeed = 1234567;
constexpr int32_t kStep = 4;
constexpr int32_t kProgress[] = {0, 25, 50, 75, 100};
struct Size {
    int32_t w, h;
};
// A landscape, a portrait and an odd-sized picture.
constexpr Size kSizes[] = {{160, 120}, {90, 160}, {101, 37}};

// Smooth gradients with a grid, so that stretched, mirrored and moved pieces all show.
Bitmap OldPicture(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB((x * 255) / w, (y * 255) / h, (x % 10 == 0 || y % 10 == 0) ? 255 : 40));
    return b;
}

Bitmap NewPicture(int32_t w, int32_t h)
{
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(255 - (y * 255) / h, (x * y) & 0xFF, ((x / 7 + y / 5) & 1) ? 200 : 10));
    return b;
}

// FNV-1a over the visible bytes of every row (not the padding).
uint64_t Hash(const Bitmap& b)
{
    uint64_t h = 14695981039346656037ull;
    for (int32_t y = 0; y < b.Height(); ++y) {
        const uint8_t* row = b.Row(y);
        for (int32_t i = 0; i < 3 * b.Width(); ++i) {
            h ^= row[i];
            h *= 1099511628211ull;
        }
    }
    return h;
}

// "effect progress size" -> hash, for every effect that has a rule.
std::map<std::string, std::string> Render()
{
    std::map<std::string, std::string> table;
    for (const Size& size : kSizes) {
        const Bitmap old = OldPicture(size.w, size.h), pic = NewPicture(size.w, size.h);
        for (int32_t n = 1; n <= kEffectCount; ++n) {
            if (!FindEffectRule(n))
                continue;
            EffectRenderer renderer(old, pic, n, kStep);
            for (int32_t p : kProgress) {
                platform::Rng().Pin(kSeed);
                char key[64], hash[32];
                std::snprintf(key, sizeof key, "%d %d %dx%d", n, p, size.w, size.h);
                std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(renderer.Rerender(p))));
                table[key] = hash;
            }
        }
    }
    platform::Rng().Unpin();
    return table;
}

std::map<std::string, std::string> Read(const std::string& path)
{
    std::map<std::string, std::string> table;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find(" = ");
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        table[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return table;
}

void Write(const std::string& path, const std::map<std::string, std::string>& table)
{
    // Ordered by effect number, then size, then progress, for readable diffs.
    std::ofstream out(path);
    out << "# effect progress size = FNV-1a 64 of the frame's pixels; written by effect_checksums_tests\n";
    for (int32_t n = 1; n <= kEffectCount; ++n)
        for (const Size& size : kSizes)
            for (int32_t p : kProgress) {
                std::ostringstream key;
                key << n << ' ' << p << ' ' << size.w << 'x' << size.h;
                const auto it = table.find(key.str());
                if (it != table.end())
                    out << it->first << " = " << it->second << '\n';
            }
}

TEST(EffectChecksums, FramesMatchTheTable)
{
    const std::map<std::string, std::string> now = Render();
    if (const char* update = std::getenv("IMAGESAVER_UPDATE_CHECKSUMS"); update && *update && *update != '0') {
        Write(kTablePath, now);
        GTEST_SKIP() << "wrote " << now.size() << " checksums to " << kTablePath;
    }
    const std::map<std::string, std::string> want = Read(kTablePath);
    for (const auto& [key, hash] : now) {
        const auto it = want.find(key);
        if (it == want.end())
            ADD_FAILURE() << key << ": not in the table (IMAGESAVER_UPDATE_CHECKSUMS=1 writes it)";
        else
            EXPECT_EQ(hash, it->second) << key << " changed";
    }
    for (const auto& [key, hash] : want)
        EXPECT_TRUE(now.count(key)) << key << ": in the table but the effect has no rule";
}

}  // namespace
