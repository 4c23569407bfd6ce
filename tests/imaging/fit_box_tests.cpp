// Pictures read for the box the show fits them into: the decoder gives what the fit keeps,
// never the whole photo, and the fit comes out as from the whole one. With rows and
// columns dropped (the classic fit) exactly the pixels the stretched copy of the whole
// picture picks; averaged, the area average of the whole picture over the background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "graphics/area_scale.h"
#include "graphics/stretch.h"
#include "imaging/format_registry.h"
#include "imaging/picture_builder.h"

using namespace imaging;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr TColor kBackground = RGB(30, 200, 90);

// The whole picture fitted into box as the show does it without help from the decoder.
Picture DroppedFit(const Picture& whole, FittedSize fit)
{
    Picture out;
    out.Pixels.SetSize(fit.width, fit.height);
    StretchCopy(out.Pixels, 0, 0, fit.width, fit.height, whole.Pixels, 0, 0, whole.Width(), whole.Height());
    if (whole.HasAlpha()) {
        out.Alpha.resize(static_cast<size_t>(fit.width) * fit.height);
        for (int32_t y = 0; y < fit.height; ++y)
            for (int32_t x = 0; x < fit.width; ++x) {
                const int32_t sx = StretchSourceIndex(StretchAxis::Horizontal, x, whole.Width(), fit.width, false);
                const int32_t sy = StretchSourceIndex(StretchAxis::Vertical, y, whole.Height(), fit.height, false);
                out.Alpha[static_cast<size_t>(y) * fit.width + x] = whole.Alpha[static_cast<size_t>(sy) * whole.Width() + sx];
            }
    }
    return out;
}

// The largest difference of one channel between two bitmaps of the same size.
int Worst(const Bitmap& a, const Bitmap& b)
{
    int worst = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < 3 * a.Width(); ++x)
            worst = std::max(worst, std::abs(a.Row(y)[x] - b.Row(y)[x]));
    return worst;
}

// What a decoder read for box must be, against its whole picture; what names the case.
void ExpectFitted(const Picture& whole, const Picture& got, FitBox box, int smoothTolerance, const std::string& what)
{
    const FittedSize fit = FitInto(whole.Width(), whole.Height(), box.width, box.height);
    ASSERT_EQ(got.Width(), fit.width) << what;
    ASSERT_EQ(got.Height(), fit.height) << what;
    EXPECT_EQ(got.FullWidth, whole.Width()) << what;
    EXPECT_EQ(got.FullHeight, whole.Height()) << what;
    if (box.scaling == FitScaling::Drop) {
        const Picture want = DroppedFit(whole, fit);
        EXPECT_TRUE(got.Pixels == want.Pixels) << what;
        EXPECT_EQ(got.Alpha, want.Alpha) << what;
    } else {
        EXPECT_FALSE(got.HasAlpha()) << what;
        EXPECT_LE(Worst(got.Pixels, AreaScale(whole.Flatten(box.background), fit.width, fit.height)), smoothTolerance)
            << what;
    }
}

// Stored rows of random pixels through the builder, whole and for boxes, in every
// orientation: the builder's fit matches the fit of the whole upright picture (exactly
// when averaging a picture that needs no turn; a turned one is averaged before its turn,
// a level apart at most).
TEST(FitBox, BuilderGivesWhatTheFitOfTheWholePictureKeeps)
{
    std::mt19937 random(23);
    const int32_t w = 37, h = 23;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    for (uint8_t& v : rows)
        v = static_cast<uint8_t>(random());
    const FitBox boxes[] = {{10, 10}, {16, 7}, {36, 22}, {5, 30}, {1, 1}};
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (bool alpha : {false, true}) {
            auto build = [&](FitBox box) {
                PictureBuilder builder("test", RowShape{w, h, alpha, orientation}, box);
                for (int32_t y = 0; y < h; ++y)
                    builder.AddRow(builder.WantsNextRow() ? rows.data() + static_cast<size_t>(y) * w * 4 : nullptr, 4,
                                   ChannelOrder::Rgb);
                return builder.Finish();
            };
            const Picture whole = build({});
            ASSERT_EQ(whole.HasAlpha(), alpha);
            ASSERT_EQ(whole.Width(), orientation >= 5 ? h : w);
            for (FitBox box : boxes)
                for (FitScaling scaling : {FitScaling::Drop, FitScaling::Smooth}) {
                    box.scaling = scaling;
                    box.background = kBackground;
                    const std::string what = "orientation " + std::to_string(orientation) +
                                             (alpha ? " with alpha" : "") + " into " + std::to_string(box.width) +
                                             "x" + std::to_string(box.height) +
                                             (scaling == FitScaling::Drop ? " dropping" : " averaging");
                    ExpectFitted(whole, build(box), box, orientation == 1 ? 0 : 1, what);
                }
            // A box the picture fits in unshrunk leaves it whole.
            const Picture unshrunk = build({100, 100, FitScaling::Drop});
            EXPECT_TRUE(unshrunk.Pixels == whole.Pixels) << orientation;
            EXPECT_EQ(unshrunk.FullWidth, 0) << orientation;
        }
}

Bytes ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every format a photo comes in, made at test time from one noisy 90 x 150 picture (and its
// copy with a transparent band, where the format keeps coverage): read for a box, each
// gives what the fit of its own whole picture keeps.
TEST(FitBox, EveryPhotoFormatIsReadForTheBox)
{
    struct Format {
        const char* extension;
        const char* tool;
        const char* encode;  // $in (a PNG) to $out
        bool alpha;          // the format keeps coverage
    } const formats[] = {
        {"jpg", "convert", "convert \"$in\" -quality 90 \"$out\"", false},
        {"png", "convert", "cp \"$in\" \"$out\"", true},
        {"tif", "convert", "convert \"$in\" -compress lzw \"$out\"", true},
        {"webp", "cwebp", "cwebp -quiet -lossless -exact \"$in\" -o \"$out\"", true},
        {"jxl", "cjxl", "cjxl -d 0 \"$in\" \"$out\" >/dev/null 2>&1", true},
        {"avif", "avifenc", "avifenc --lossless \"$in\" \"$out\" >/dev/null", true},
        // Chroma at half resolution: converted in bands, each from the chroma around it.
        {"avif", "avifenc", "avifenc -y 420 --min 20 --max 30 \"$in\" \"$out\" >/dev/null", true},
        {"heic", "heif-enc", "heif-enc -L -p chroma=444 -o \"$out\" \"$in\" >/dev/null", true},
    };
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "imaging-fit-box";
    std::filesystem::create_directories(dir);
    const std::string make = "cd '" + dir.string() +
                             "' && convert -seed 5 -size 90x150 plasma:fractal PNG24:opaque.png && "
                             "convert opaque.png -alpha set -region 90x20+0+20 -channel A -evaluate set 40% "
                             "+region PNG32:alpha.png";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    for (size_t index = 0; index < std::size(formats); ++index) {
        const Format& f = formats[index];
        if (std::system((std::string("command -v ") + f.tool + " >/dev/null").c_str()) != 0) {
            ADD_FAILURE() << f.tool << " is not installed";
            continue;
        }
        for (const char* source : {"opaque", "alpha"}) {
            if (!f.alpha && std::string(source) == "alpha")
                continue;
            const std::string out = std::string(source) + "-" + std::to_string(index) + "." + f.extension;
            const std::string line = "cd '" + dir.string() + "' && in=" + source + ".png out=" + out + " && " + f.encode;
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
            const Bytes bytes = ReadBytes(dir / out);
            const Picture whole = DecodePicture(bytes, f.extension);
            for (FitBox box : {FitBox{40, 40}, FitBox{89, 20}})
                for (FitScaling scaling : {FitScaling::Drop, FitScaling::Smooth}) {
                    box.scaling = scaling;
                    box.background = kBackground;
                    const std::string what = out + " into " + std::to_string(box.width) + "x" +
                                             std::to_string(box.height) +
                                             (scaling == FitScaling::Drop ? " dropping" : " averaging");
                    // A JPEG averaged is read at a reduced DCT scale first: near the average only.
                    const int tolerance = std::string(f.extension) == "jpg" ? 24 : 0;
                    ExpectFitted(whole, DecodePicture(bytes, f.extension, {}, box), box, tolerance, what);
                }
        }
    }
}

}  // namespace
