// The format registry: lookup by extension newest first, the error for an extension
// without decoder, files without extension told by their first bytes, flattening.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "imaging/format_registry.h"
#include "tests/imaging/fixture_util.h"

using namespace imaging;
using namespace imaging_test;

namespace {

// Each test drives the registry only through its public calls: FindPictureFormat and
// PictureFormats for the extension table, PictureDecoders and SniffPictureFormat for the decoders
// and their signature checks, PictureExtension for splitting a name, and LoadPicture or
// DecodePicture for the full path from file to picture. ErrorOf runs a call and returns the
// DecodeError message as text, or "(no error)" if nothing was thrown. Any other exception passes
// through and fails the test. The last tests cover Picture itself: blending coverage into a
// background, and the size limit checked before pixels are allocated.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(FormatRegistry, LookupTakesTheNewestEntryWithoutRegardToCase)
{
    struct Case {
        const char* extension;
        const char* decoder;
        const char* description;
    };
    // The descriptions differ between jpg, jpeg and jpe, so each row shows which registered entry
    // the lookup chose. The mixed-case extensions show that case is ignored.
    const Case cases[] = {
        {"JPG", "JPEG", "JPG images"},
        {"jpeg", "JPEG", "JPEG images"},
        {"jpe", "JPEG", "JPE images"},
        {"Gif", "GIF", "GIF Image"},
        {"bmp", "BMP", "Windows bitmaps"},
        {"ICO", "ICO", "Windows icons"},
        {"wmf", "WMF", "Windows metafiles"},
        {"tif", "TIFF", "PC TIF images"},
        {"icb", "TGA", "Truevision images"},
        {"rgba", "SGI", "SGI true color images with alpha"},
        {"png", "PNG", "Portable network graphic images"},
        {"", "by signature", ""},
    };
    for (const Case& c : cases) {
        const PictureFormat* f = FindPictureFormat(c.extension);
        ASSERT_NE(f, nullptr) << c.extension;
        EXPECT_STREQ(f->decoder->name, c.decoder) << c.extension;
        EXPECT_EQ(f->description, c.description) << c.extension;
    }
    EXPECT_EQ(FindPictureFormat("txt"), nullptr);
    // The extension is looked up without its dot, so ".jpg" matches nothing.
    EXPECT_EQ(FindPictureFormat(".jpg"), nullptr);
}

TEST(FormatRegistry, EveryExtensionTheSaverReadsIsRegistered)
{
    for (const char* e : {"bmp", "rle", "dib", "ico", "wmf", "emf", "jpg", "jpeg", "jpe", "jfif", "gif", "tga", "win",
                          "vst", "vda", "icb", "tif", "tiff", "fax", "eps", "pcx", "pcc", "scr", "rla", "rpf", "sgi",
                          "rgb", "rgba", "bw", "psd", "pdd", "ppm", "pgm", "pbm", "cel", "pic", "pcd", "cut", "psp",
                          "png"})
        EXPECT_NE(FindPictureFormat(e), nullptr) << e;
    // Registration order: the platform's four first, the image-format module's png last of
    // the classic formats, then today's formats.
    const auto formats = PictureFormats();
    EXPECT_EQ(formats.front().extension, "wmf");
    EXPECT_EQ(formats[3].extension, "bmp");
    const std::vector<std::string_view> added = {"webp", "avif", "heic", "heif", "jxl"};
    ASSERT_GT(formats.size(), added.size());
    EXPECT_EQ(formats[formats.size() - added.size() - 1].extension, "png");
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(formats[formats.size() - added.size() + i].extension, added[i]);
}

// The decoder list is the one table a new format joins: every decoder must be reached by
// an extension and have a sample file to start its fuzzer from (a test fixture or a seed in
// fuzz/seeds, where a .gz seed counts as its unpacked name), and a sample that its own
// decoder recognises must not be claimed by a decoder sniffed before it.
TEST(FormatRegistry, EveryDecoderIsRegisteredHasSamplesAndSniffsThem)
{
    const auto decoders = PictureDecoders();
    // registered takes the decoder that the lookup actually returns, not format.decoder. A decoder
    // whose every extension is shadowed by a newer entry therefore counts as unreached.
    std::set<const Decoder*> registered, sampled;
    for (const PictureFormat& format : PictureFormats()) {
        registered.insert(FindPictureFormat(format.extension)->decoder);
        // The empty-extension entry is the by-signature one, so it is left out of the check that
        // its decoder is in the list.
        if (!format.extension.empty()) {
            EXPECT_NE(std::find(decoders.begin(), decoders.end(), format.decoder), decoders.end())
                << "." << format.extension << " reaches a decoder missing from the list";
        }
    }
    const std::filesystem::path root(TEST_SOURCE_DIR);
    for (const auto& folder : {root / "tests/imaging/fixtures", root / "fuzz/seeds"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::filesystem::path name = entry.path().filename();
            // A seed such as "x.png.gz" counts as "x.png" through its stem.
            const bool packed = name.extension() == ".gz";
            if (packed)
                name = name.stem();
            const PictureFormat* format = FindPictureFormat(PictureExtension(name.string()));
            // Names without a known extension are skipped. So are names whose extension is empty,
            // such as "README", which would resolve to the by-signature entry.
            if (!entry.is_regular_file() || !format || format->extension.empty())
                continue;
            sampled.insert(format->decoder);
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            // Packed seeds are compressed bytes and are not sniffed. An unpacked sample that its
            // own decoder accepts must not be taken by an earlier decoder in SniffPictureFormat's
            // order.
            if (!packed && format->decoder->sniff(bytes)) {
                EXPECT_EQ(SniffPictureFormat(bytes), format->decoder) << entry.path().filename();
            }
        }
    }
    for (const Decoder* decoder : decoders) {
        EXPECT_TRUE(registered.count(decoder)) << decoder->name << " is reached by no extension";
        EXPECT_TRUE(sampled.count(decoder)) << decoder->name << " has no sample file";
    }
}

TEST(FormatRegistry, ExtensionIsTheTextAfterTheLastDotOfTheName)
{
    EXPECT_EQ(PictureExtension("/p/PHOTO.JPG"), "JPG");
    EXPECT_EQ(PictureExtension("/p/a.b.jpeg"), "jpeg");
    // Only the file name is searched for a dot: the dot in the folder "/p.d" yields no extension,
    // and neither does a trailing dot.
    EXPECT_EQ(PictureExtension("/p.d/picture"), "");
    EXPECT_EQ(PictureExtension("picture."), "");
    EXPECT_EQ(PictureExtension("notes.txt"), "txt");
}

TEST(FormatRegistry, UnknownExtensionError)
{
    EXPECT_EQ(ErrorOf([] { LoadPicture("/nowhere/notes.txt"); }), "Unknown picture file extension (.txt)");
    const uint8_t bytes[] = {1, 2, 3};
    // The message keeps the caller's case and adds the dot.
    EXPECT_EQ(ErrorOf([&] { DecodePicture(bytes, "Xyz"); }), "Unknown picture file extension (.Xyz)");
}

TEST(FormatRegistry, MetafilesReachTheirOwnDecoders)
{
    // Only the leading signature is set; the other twenty bytes are zero.
    const uint8_t placeable[24] = {0xD7, 0xCD, 0xC6, 0x9A};
    EXPECT_NE(ErrorOf([&] { DecodePicture(placeable, "wmf"); }).find("WMF"), std::string::npos);
    // Each message names the decoder that was reached. The same bytes under "EMF" reach the EMF
    // decoder, so an extension takes precedence over the signature, while sniffing alone picks
    // WMF.
    EXPECT_NE(ErrorOf([&] { DecodePicture(placeable, "EMF"); }).find("EMF"), std::string::npos);
    EXPECT_STREQ(SniffPictureFormat(placeable)->name, "WMF");
}

TEST(FormatRegistry, MissingFileIsAnError)
{
    EXPECT_NE(ErrorOf([] { LoadPicture("/nowhere/photo.png"); }).find("Cannot read"), std::string::npos);
}

TEST(FormatRegistry, FileWithoutExtensionIsToldByItsFirstBytes)
{
    const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-no-extension";
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> png = ReadFixture("colour.png");
    // The PNG fixture is written under a name with no extension, so only its first bytes can
    // choose the decoder.
    std::ofstream(dir / "picture", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                           static_cast<std::streamsize>(png.size()));
    const Picture p = LoadPicture(dir / "picture");
    EXPECT_EQ(p.Pixels.Pixel(4, 2), kColour[2][4]);

    // sizeof text counts the terminating NUL as well.
    const uint8_t text[] = "just some text, no picture";
    EXPECT_EQ(ErrorOf([&] { DecodePicture(std::span(text, sizeof text), ""); }),
              "Unknown picture format (file without extension)");
}

TEST(Picture, FlattenBlendsCoverageOverTheBackground)
{
    const Picture p = LoadPicture(FixturePath("alpha.png"));
    const Bitmap onBlack = p.Flatten(clBlack);
    EXPECT_EQ(onBlack.Pixel(0, 0), RGB(255, 0, 0));
    // Green 128 on black, and blue 200 falling to 100 under the same pixel on blue, mean that
    // pixel is about half covered.
    EXPECT_EQ(onBlack.Pixel(1, 0), RGB(0, 128, 0));
    // A pixel with no coverage shows the background alone.
    EXPECT_EQ(onBlack.Pixel(0, 1), clBlack);
    const Bitmap onBlue = p.Flatten(RGB(0, 0, 200));
    EXPECT_EQ(onBlue.Pixel(1, 0), RGB(0, 128, 100));
    EXPECT_EQ(onBlue.Pixel(0, 1), RGB(0, 0, 200));
}

TEST(Picture, HeadersClaimingTooManyPixelsAreRefusedBeforeAllocation)
{
    // 10000 x 10000 is exactly 100 megapixels and is allowed, while 10001 x 10000 is one row over
    // the limit.
    EXPECT_NO_THROW(CheckPictureSize("X", 10000, 10000));
    EXPECT_EQ(ErrorOf([] { CheckPictureSize("BMP", 10001, 10000); }),
              "BMP picture too large (10001 x 10000, more than 100 megapixels)");
    EXPECT_EQ(ErrorOf([] { CheckPictureSize("BMP", 0, 5); }), "Invalid BMP picture size (0 x 5)");
    // 2^40 x 2^40 has a product beyond int64, yet it is still reported as too large, with both
    // sides printed in full.
    EXPECT_EQ(ErrorOf([] { CheckPictureSize("BMP", int64_t{1} << 40, int64_t{1} << 40); }),
              "BMP picture too large (1099511627776 x 1099511627776, more than 100 megapixels)");
}

}  // namespace
