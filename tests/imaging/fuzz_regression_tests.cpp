// Inputs the fuzzers once crashed a decoder with (fixtures/fuzz/<extension>-<name>): each
// must now give a picture or a DecodeError, with the sanitizers watching.
#include <gtest/gtest.h>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

TEST(FuzzRegression, CrashersAreHandled)
{
    const std::filesystem::path dir = FixturePath("fuzz");
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no crashers recorded";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = name.substr(0, name.find('-'));
        const std::vector<uint8_t> bytes = ReadFixture("fuzz/" + name);
        try {
            DecodePicture(bytes, extension);
        } catch (const DecodeError&) {
        }
    }
}
