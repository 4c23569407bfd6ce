// Differential test: differential/make_variants.py writes each format in the variants
// Pillow and ImageMagick can write, with the pixels a reference decoder reads from each;
// we decode the same files and must agree within the variant's tolerance (0 for lossless).
// The tally per format is printed, so a run shows what was compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;

namespace {

// Pixels a reference decoder wrote, as 8-bit RGB triples row by row, top row first. A width of 0
// marks a file ReadPpm could not use.
struct Reference {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Accepts only binary P6 with a maximum of 255. Any other magic or maximum, or a short read,
// zeroes the size, which the test's ASSERT_GT then reports.
Reference ReadPpm(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Reference r;
    in >> magic >> r.width >> r.height >> maxValue;
    // Consumes the single whitespace byte between the maximum value and the raster, which would
    // otherwise be read as the first red sample.
    in.get();
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    if (magic != "P6" || maxValue != 255 || !in)
        r.width = r.height = 0;
    return r;
}

// The largest difference of one channel, or -1 when the sizes differ.
int Difference(const Bitmap& ours, const Reference& ref)
{
    if (ours.Width() != ref.width || ours.Height() != ref.height)
        return -1;
    int worst = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            const TColor c = ours.Pixel(x, y);
            // Triple of pixel (x, y). For example, (2, 1) in a 5-wide image starts at byte (1 * 5
            // + 2) * 3 = 21.
            const uint8_t* want = &ref.rgb[(static_cast<size_t>(y) * ref.width + x) * 3];
            worst = std::max({worst, std::abs(GetRValue(c) - want[0]), std::abs(GetGValue(c) - want[1]),
                              std::abs(GetBValue(c) - want[2])});
        }
    return worst;
}

TEST(Differential, AgreesWithPillowAndImageMagick)
{
    const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-differential";
    // Cleared first, so files left from an earlier run are never compared.
    std::filesystem::remove_all(dir);
    const std::string command = "/usr/bin/python3 '" + std::string(TEST_SOURCE_DIR) +
                                "/tests/imaging/differential/make_variants.py' '" + dir.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream manifest(dir / "manifest.txt");
    std::map<std::string, std::pair<int, int>> tally;  // format: compared, agreeing
    std::string line;
    // Each line has five tab-separated fields: format, variant, file, reference PPM and tolerance.
    // Paths are relative to dir.
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string format, variant, file, reference, tolerance;
        std::getline(fields, format, '\t');
        std::getline(fields, variant, '\t');
        std::getline(fields, file, '\t');
        std::getline(fields, reference, '\t');
        std::getline(fields, tolerance, '\t');
        const Reference ref = ReadPpm(dir / reference);
        ASSERT_GT(ref.width, 0) << reference;
        // A format's first line creates its counts at 0, 0.
        auto& [compared, agreeing] = tally[format];
        ++compared;
        try {
            // The reference has no alpha, so our picture is compared after Flatten with clBlack.
            const int difference = Difference(LoadPicture(dir / file).Flatten(clBlack), ref);
            if (difference >= 0 && difference <= std::stoi(tolerance))
                ++agreeing;
            else
                ADD_FAILURE() << format << " " << variant << " (" << file << "): "
                              << (difference < 0 ? std::string("another size")
                                                 : "off by " + std::to_string(difference));
        } catch (const DecodeError& e) {
            ADD_FAILURE() << format << " " << variant << " (" << file << "): " << e.what();
        }
    }
    // An empty or unreadable manifest fails here rather than passing with nothing compared.
    ASSERT_FALSE(tally.empty());
    for (const auto& [format, counts] : tally)
        std::printf("%-8s %3d variants compared, %3d agree\n", format.c_str(), counts.first, counts.second);
}

}  // namespace
