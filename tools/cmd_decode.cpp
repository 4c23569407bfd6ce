// imagesaver-tool decode [--box WxH] IN [OUT.png]: a picture as the show loads it,
// transparent parts flattened onto black, written as a 24-bit PNG. With a box, the picture
// is loaded for that box as a show on a screen of that size loads it (shrunk to fit, by
// averaging, a decoder reading at a reduced size where it can). Without OUT.png nothing is
// written and the size is printed: the cost of loading alone, for benchmarks.
#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>

#include "graphics/area_scale.h"
#include "imaging/format_registry.h"
#include "imaging/png_encoder.h"
#include "tools/command.h"
#include "transitions/picture_preparer.h"

namespace {

const char kUsage[] = "decode [--box WxH] IN [OUT.png]   picture file to a 24-bit PNG, as the show loads it";

bool ParseSide(std::string_view text, int32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= 1 && value <= 16384;
}

// The picture's pixels over black, without a copy when it has no transparent parts.
Bitmap Flat(imaging::Picture& picture)
{
    return picture.HasAlpha() ? picture.Flatten(clBlack) : std::move(picture.Pixels);
}

// The picture as a show on a box-sized screen prepares it with smooth scaling: shrunk to fit
// when larger, as the full picture would be when the decoder gave a reduced one.
Bitmap LoadForBox(const std::string& file, imaging::FitBox box)
{
    imaging::Picture loaded = LoadShowPicture(file, clBlack, box);
    const int32_t fullWidth = loaded.FullWidth, fullHeight = loaded.FullHeight;
    Bitmap pixels = Flat(loaded);
    if (pixels.Width() <= box.width && pixels.Height() <= box.height)
        return pixels;
    const auto [w, h] = fullWidth > 0 ? imaging::FitInto(fullWidth, fullHeight, box.width, box.height)
                                      : imaging::FitInto(pixels.Width(), pixels.Height(), box.width, box.height);
    return w < pixels.Width() ? AreaScale(pixels, w, h) : pixels;
}

int RunDecode(const std::vector<std::string>& args)
{
    imaging::FitBox box;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--box") {
            const std::string_view s = i + 1 < args.size() ? std::string_view(args[++i]) : std::string_view();
            const size_t x = s.find('x');
            if (x == std::string_view::npos || !ParseSide(s.substr(0, x), box.width) ||
                !ParseSide(s.substr(x + 1), box.height))
                return ToolUsageError("decode", "--box takes WxH, each side 1..16384");
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty() || files.size() > 2)
        return ToolUsageError("decode", "takes a picture file and, if it is to be written, the PNG file");
    try {
        imaging::Picture full;
        if (box.Empty())
            full = imaging::LoadPicture(files[0]);
        const Bitmap pixels = box.Empty() ? Flat(full) : LoadForBox(files[0], box);
        if (files.size() == 2)
            imaging::SavePng(pixels, files[1]);
        else
            std::printf("%d x %d\n", pixels.Width(), pixels.Height());
    } catch (const std::exception& e) {
        return ToolFailed("decode", e.what());
    }
    return 0;
}

const ToolCommandRegistration kDecode({"decode", kUsage, RunDecode});

}  // namespace
