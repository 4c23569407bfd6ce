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

// Files crafted to cost far more than their bytes (bench/cost/make_files.py --fixtures
// writes them; bench/cost/run measures their larger kin): each is refused before the cost,
// with the reason that names the fault rather than the read error the cost ended in.
TEST(FuzzRegression, CraftedCostlyFilesAreRefusedBeforeTheCost)
{
    const struct {
        const char* name;
        const char* extension;
        const char* reason;  // what the error says
    } cases[] = {
        // A chunk's length reaching past its block: the channels shared one deflate stream.
        {"psp-shared-stream.psp", "psp", "Invalid PSP chunk"},
        // 1 x 30,000,000 with rows padded to 4 bytes: 120 million bytes a channel.
        {"psp-padded-rows.psp", "psp", "PSP picture too large"},
        // Palette indices of 24 bits shifted by a negative amount.
        {"psp-index-24bit.psp", "psp", "palette channel"},
        // 16 planes of 16384 x 4096 tiles for a 16 x 16 picture, allocated before any read.
        {"tiff-float-16planes.tif", "tif", "tiles larger than the picture"},
        // 10000 x 3000 floating point from one-row deflate strips of 16 bytes each.
        {"tiff-float-big-claim.tif", "tif", "too short for a 10000 x 3000 picture"},
        // The same, its strip byte counts claiming more than the file holds (a fuzzer's find).
        {"tiff-claimed-byte-counts.tif", "tif", "too short for a 10000 x 3000 picture"},
        // Run-length rows and scan lines that all share one row's bytes: ~100 megapixels.
        {"sgi-shared-rows.sgi", "sgi", "Truncated SGI data"},
        {"rla-shared-lines.rla", "rla", "Truncated RLA data"},
        // 10000 x 10000 from two runs and an early end.
        {"bmp-rle8-tiny.bmp", "bmp", "Truncated BMP data"},
        // A 1 x 1 image on a 10000 x 10000 logical screen.
        {"gif-small-frame.gif", "gif", "logical screen far larger"},
        // A flat 10000 x 10000 AVIF coded 4:4:4 in 2 KB: dav1d's planes alone are 300 MB.
        {"avif-flat-444.avif", "avif", "too short for a 10000 x 10000 picture of 8-bit samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = ReadFixture(std::string("cost/") + c.name);
        ASSERT_FALSE(bytes.empty());
        try {
            DecodePicture(bytes, c.extension);
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// Files whose headers claim more than their bytes can fill, found by the fuzzers run with
// a memory limit or made from their kin: each is refused before the libraries allocate.
TEST(FuzzRegression, ClaimsBeyondTheirBytesAreRefused)
{
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        // A tEXt chunk claiming 1.95 GB in a 154-byte file: libpng allocated it before reading.
        {"png-oom-text-chunk-past-end", "Truncated PNG data: a 1953654113-byte chunk"},
        // A flat 6000 x 4000 picture cjxl coded losslessly in 3 KB: libjxl took 437 MB.
        {"jxl-flat-lossless-24mp", "too short for a 6000 x 4000 picture"},
        // A 247803 x 179 claim in 148 bytes.
        {"jxl-oom-toc-claim", "too short for a 247803 x 179 picture"},
        // A flat 6000 x 4000 AVIF whose container claims 10000 x 10000: 677 MB.
        {"avif-claim-100mp", "Invalid AVIF data: too short for a 10000 x 10000 picture"},
        // A flat 64 x 64 HEIC whose container claims 10000 x 10000.
        {"heic-claim-100mp", "Invalid HEIF data: too short for a 10000 x 10000 picture"},
        // A 177-byte fax TIFF claiming 1029 x 65535: libtiff made every missing row, 6 s.
        {"tiff-slow-fax-claim", "Invalid TIFF data: too short for a 1029 x 65535 picture"},
        // A 136-byte PCX of 1029 x 64247 pixels in no planes: no bytes a line, so no file too short.
        {"pcx-slow-no-planes", "Unsupported PCX format (1 bits, 0 planes)"},
        // 508 bytes in a compression libtiff does not decode: 300 MB were allocated first.
        {"tiff-oom-unknown-compression", "Unsupported TIFF compression 1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::vector<uint8_t> bytes = ReadFixture("fuzz/" + name);
        ASSERT_FALSE(bytes.empty());
        try {
            DecodePicture(bytes, name.substr(0, name.find('-')));
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// What real encoders make of a flat colour, the least bytes a picture of that size takes,
// still passes those rules.
TEST(FuzzRegression, FlatPicturesFromEncodersDecode)
{
    const struct {
        const char* name;
        int32_t width, height;
    } cases[] = {
        {"flat-1080p.jxl", 1920, 1080},  // cjxl, 564 bytes
        {"flat-24mp-lossy.jxl", 6000, 4000},  // cjxl -d 1, 3 KB
        {"flat-24mp.avif", 6000, 4000},  // avifenc, 656 bytes
        {"flat-24mp.heic", 6000, 4000},  // heif-enc, 6 KB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const Picture picture = DecodePicture(ReadFixture(name), name.substr(name.find('.') + 1), {}, FitBox{60, 40});
        EXPECT_EQ(picture.Width(), 60);
        EXPECT_EQ(picture.FullWidth, c.width);
        EXPECT_EQ(picture.FullHeight, c.height);
    }
}
