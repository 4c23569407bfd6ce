// The decoder module of today's formats, loaded as the show loads it: through the platform's
// library loader, on the first picture that needs it, from the folders around the real
// program. The other imaging tests use the decoders linked in; these load the module built
// beside them.
#include <gtest/gtest.h>

#include <jxl/decode.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/decoder_module.h"
#include "imaging/format_registry.h"
#include "imaging/module/module_decoders.h"
#include "imaging/photo_metadata.h"
#include "platform/linux/linux_services.h"
#include "platform/modules.h"
#include "platform/services.h"
#include "tests/imaging/fixture_util.h"

namespace fs = std::filesystem;
using namespace imaging;

namespace {

// The product's dlopen loader, with every path it is asked for kept.
class RecordingLoader final : public platform::LibraryLoader {
public:
    std::vector<std::string> asked;

    std::unique_ptr<platform::Library> Load(const std::string& path) override
    {
        std::string why;
        return Load(path, why);
    }
    std::unique_ptr<platform::Library> Load(const std::string& path, std::string& why) override
    {
        asked.push_back(path);
        return m_real.Load(path, why);
    }

private:
    platform::linux_impl::DlopenLibraryLoader m_real;
};

// Loading instead of the linked decoders, through the recording loader, for one test.
class DecoderModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ServiceSet set = platform::Services();
        set.libraries = &loader;
        m_previous = platform::InstallServices(set);
        UseDecoderModule(nullptr);
        folder = fs::path(::testing::TempDir()) / ("decoder-module-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        UseDecoderModule(&module::LinkedDecoderModule());
        platform::InstallServices(m_previous);
        fs::remove_all(folder);
    }

    RecordingLoader loader;
    fs::path folder;

private:
    platform::ServiceSet m_previous;
};

std::string ErrorOf(const std::vector<uint8_t>& bytes, const char* extension)
{
    try {
        DecodePicture(bytes, extension);
    } catch (const imaging::DecodeError& error) {
        return error.what();
    }
    return "(decoded)";
}

const std::string kModulePath = std::string(TEST_BINARY_DIR) + "/" + kDecoderModuleFile;

}  // namespace

// Telling a file's format never loads the module; the first picture that needs it does, from
// the real program's folder first; when it is missing every such picture fails with the
// places looked at; a library that is not the module is refused; once found, its pictures and metadata are those of the linked decoders.
TEST_F(DecoderModuleTest, LoadsOnTheFirstPictureThatNeedsItAndSaysWhyWhenItCannot)
{
    const std::vector<uint8_t> jxl = imaging_test::ReadFixture("flat-1080p.jxl");
    const std::vector<uint8_t> photo = imaging_test::ReadFixture("metadata/photo-date-title.jpg");
    ASSERT_FALSE(jxl.empty());

    // Missing: nothing in the program's folder (nor, on a machine without the package, in
    // the installed library folder).
    platform::LookForModulesBeside((folder / "imagesaver").string());
    EXPECT_EQ(SniffPictureFormat(jxl), &kJxlDecoder);
    EXPECT_NE(FindPictureFormat("avif"), nullptr);
    EXPECT_TRUE(loader.asked.empty()) << "sniffing loaded " << loader.asked.front();
    const bool installed = fs::exists(std::string(IMAGESAVER_INSTALLED_MODULE));
    if (!installed) {
        const std::string error = ErrorOf(jxl, "jxl");
        EXPECT_NE(error.find(std::string("cannot load the picture decoders ") + kDecoderModuleFile), std::string::npos)
            << error;
        EXPECT_NE(error.find((folder / kDecoderModuleFile).string() + ": "), std::string::npos) << error;
        ASSERT_EQ(loader.asked.size(), 3u);
        EXPECT_EQ(loader.asked[0], (folder / kDecoderModuleFile).string());
        EXPECT_EQ(loader.asked[1].rfind(folder.string() + "/", 0), 0u) << loader.asked[1];
        EXPECT_EQ(loader.asked[2], IMAGESAVER_INSTALLED_MODULE);
        // The next picture looks again, and fails alike.
        EXPECT_EQ(ErrorOf(jxl, "jxl"), error);
        EXPECT_EQ(loader.asked.size(), 6u);
        EXPECT_EQ(ReadPhotoMetadata(photo).title, "");

        // A library that is not the module is refused.
        fs::copy_file(std::string(TEST_BINARY_DIR) + "/libmpegdll.so", folder / kDecoderModuleFile);
        platform::LookForModulesBeside((folder / "imagesaver").string());
        EXPECT_NE(ErrorOf(jxl, "jxl").find(std::string("no ") + kDecoderModuleEntry + " in it"), std::string::npos);
    }

    // Found beside the real program, here the build folder: the first folder asked.
    loader.asked.clear();
    platform::LookForModulesBeside(std::string(TEST_BINARY_DIR) + "/imagesaver");
    const Picture loaded = DecodePicture(jxl, "jxl");
    ASSERT_FALSE(loader.asked.empty());
    EXPECT_EQ(loader.asked.front(), kModulePath);
    const Picture linked = module::DecodeJxl(DecodeSource{jxl, {}, {}});
    ASSERT_EQ(loaded.Width(), linked.Width());
    ASSERT_EQ(loaded.Height(), linked.Height());
    EXPECT_EQ(std::memcmp(loaded.Pixels.Bits(), linked.Pixels.Bits(), size_t(linked.Pixels.Stride()) * linked.Height()), 0);
    EXPECT_EQ(ReadPhotoMetadata(photo).title, "Sunset over the bay");
    // A fault in the module comes back as the decoder's own error.
    const std::vector<uint8_t> cut(jxl.begin(), jxl.begin() + 40);
    EXPECT_NE(ErrorOf(cut, "jxl").find("JPEG XL"), std::string::npos) << ErrorOf(cut, "jxl");
}

// The signature the registry tells a JPEG XL file by, without libjxl, is libjxl's own.
TEST(DecoderModule, JpegXlSignatureAsLibjxlTellsIt)
{
    const std::vector<uint8_t> file = imaging_test::ReadFixture("flat-1080p.jxl");
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {0xFF},
        {0xFF, 0x0A},
        {0xFF, 0x0B},
        {0x00, 0x00, 0x00, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A},
        {0x00, 0x00, 0x00, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87},
        {0x00, 0x00, 0x00, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0B},
        {0x00, 0x00, 0x00, 0x0D, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A},
        {0x0A, 0xFF},
        file,
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        const JxlSignature signature = JxlSignatureCheck(bytes.data(), bytes.size());
        EXPECT_EQ(kJxlDecoder.sniff(bytes), signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER)
            << bytes.size() << " bytes";
    }
}
