// imagesaver-tool demo: makes a complete saver in a folder from pictures painted here,
// ready to run: the pictures (PNG files, and a folder of BMP files), a background tile, a
// static preview picture, the settings file with captions and a per-picture effect set,
// and the program itself as a link named after the saver (the saver is known by the name
// it is started under, and reads <name>.002 beside it).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/png_encoder.h"
#include "tools/command.h"
#include "tools/demo_pictures.h"
#include "tools/saver_link.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "demo <folder> [--name NAME] [--program PATH] [--static-preview]\n"
    "                       writes a demo saver into folder and links the program there";

struct DemoPicture {
    const char* file;  // in the saver's folder
    int32_t width, height;
    Bitmap (*paint)(int32_t, int32_t);
    const char* caption;  // nullptr: not in section "captions" (the file name shows)
};

// Landscape, portrait, square, wide and small, so that fitting, padding and the
// background all show. A caption of "" is listed and empty: that picture shows none.
const DemoPicture kPictures[] = {
    {"Sunrise.png", 1600, 1000, demo::PaintSunrise, "Sunrise over the hills"},
    {"Tower.png", 600, 1100, demo::PaintTower, "The old tower at night"},
    {"Rings.png", 900, 900, demo::PaintRings, ""},
    {"Waves.png", 1280, 720, demo::PaintWaves, nullptr},
    {"Mountains.png", 2400, 640, demo::PaintMountains, "Ranges in the evening haze"},
};
// Taken from a folder entry, which takes .jpg, .gif and .bmp files.
const DemoPicture kFolderPictures[] = {
    {"Checks.bmp", 320, 240, demo::PaintChecks, "A small picture on the tiled background"},
    {"Stripes.bmp", 360, 480, demo::PaintStripes, nullptr},
};
constexpr const char* kFolderName = "more/";
constexpr const char* kBackground = "background.png";
constexpr const char* kPreview = "preview.png";

// A 24-bit BMP: our rows are already BMP rows (B, G, R, padded to 4 bytes), stored bottom-up.
void SaveBmp(const Bitmap& bitmap, const fs::path& file)
{
    const uint32_t imageSize = static_cast<uint32_t>(bitmap.Stride()) * static_cast<uint32_t>(bitmap.Height());
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(bitmap.Width()));
    put32(22, static_cast<uint32_t>(bitmap.Height()));
    header[26] = 1;   // planes
    header[28] = 24;  // bits per pixel
    put32(34, imageSize);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int32_t y = bitmap.Height() - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(bitmap.Row(y)), bitmap.Stride());
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string SettingsText(const fs::path& folder, bool staticPreview)
{
    const std::string dir = folder == "/" ? "/" : folder.string() + "/";
    std::string s;
    s += "[Set]\n";
    s += "ScrName=Demo Saver Setting\n";
    s += "ImageInterval=3\n";
    s += "ImageSequence=0\n";
    s += "EffectSpeed2=2\n";
    s += "ImageSize=0\n";
    s += "BackgroundColor=2105376\n";
    s += "Back_Mode_UseColor=0\n";
    s += "Back_Image_UseTiled=1\n";
    s += "Back_Image_Filename=" + dir + kBackground + "\n";
    s += "PlayMusic=0\n";
    s += "MouseMove=1\n";
    s += "MousePress=1\n";
    s += "KeyboardPress=1\n";
    s += std::string("Build_UseStaticPreview=") + (staticPreview ? "1" : "0") + "\n";
    s += "Build_StaticImage=" + dir + kPreview + "\n";
    s += "\n[Caption]\n";
    s += "Position=1\nFontName=DejaVu Sans\nFontSize=16\nFontColor=13697023\nFontBold=1\n";
    s += "\n[Pictures]\n";
    for (const DemoPicture& p : kPictures)
        s += MediaKey(dir + p.file) + "=1\n";
    s += MediaKey(dir + kFolderName) + "=1\n";
    s += "\n[captions]\n";
    auto addCaptions = [&](const auto& pictures) {
        for (const DemoPicture& p : pictures)
            if (p.caption)
                s += std::string(p.file) + "=" + p.caption + "\n";
    };
    addCaptions(kPictures);
    addCaptions(kFolderPictures);
    // The rings always fade or pivot in; every other picture draws from the whole set.
    s += "\n[effects]\nRings.png=118,119,120,\n";
    return s;
}

int RunDemo(const std::vector<std::string>& args)
{
    std::string folderArg, name = "Demo Saver";
    fs::path program = DefaultProgram();
    bool staticPreview = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--name" && i + 1 < args.size())
            name = args[++i];
        else if (a == "--program" && i + 1 < args.size())
            program = args[++i];
        else if (a == "--static-preview")
            staticPreview = true;
        else if (!a.empty() && a[0] != '-' && folderArg.empty())
            folderArg = a;
        else
            return ToolUsageError("demo", "cannot take " + a);
    }
    if (folderArg.empty())
        return ToolUsageError("demo", "takes the folder to write the saver into");
    if (!IsSaverName(name))
        return ToolUsageError("demo", "--name takes a file name");
    if (const std::string refusal = ProgramRefusal(program); !refusal.empty())
        return ToolFailed("demo", refusal);
    const fs::path folder = AbsoluteFolder(folderArg);
    const fs::path link = folder / name;
    // Anything else of the saver's name is left alone, and nothing is written beside it.
    if (const std::string refusal = SaverLinkRefusal(link); !refusal.empty())
        return ToolFailed("demo", refusal);
    try {
        fs::create_directories(folder / kFolderName);
        for (const DemoPicture& p : kPictures)
            imaging::SavePng(p.paint(p.width, p.height), folder / p.file);
        for (const DemoPicture& p : kFolderPictures)
            SaveBmp(p.paint(p.width, p.height), folder / kFolderName / p.file);
        imaging::SavePng(demo::PaintTile(64, 64), folder / kBackground);
        imaging::SavePng(demo::PaintSunrise(304, 224), folder / kPreview);

        const fs::path settings = folder / (name + ".002");
        std::ofstream out(settings, std::ios::binary);
        out << SettingsText(folder, staticPreview);
        if (!out.flush())
            throw std::runtime_error("cannot write " + settings.string());

        PlaceSaverLink(program, link);  // a link we made before is replaced
    } catch (const std::exception& error) {
        return ToolFailed("demo", error.what());
    }
    std::printf("%s\n", link.c_str());
    return 0;
}

const ToolCommandRegistration kDemo({"demo", kUsage, RunDemo});

}  // namespace
