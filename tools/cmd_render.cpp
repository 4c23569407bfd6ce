// imagesaver-tool render: one frame of an effect (or every frame of a transition), drawn
// by the show's own frame composer with OLD as what the show showed and NEW as its next
// picture.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/format_registry.h"
#include "imaging/png_encoder.h"
#include "tools/command.h"
#include "transitions/effect_catalogue.h"
#include "transitions/effect_renderer.h"

namespace {

const char kUsage[] =
    "render --effect N (--progress P OLD NEW OUT.png | --frames DIR OLD NEW) [--step S] [--seed K]";

bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

int Render(const std::vector<std::string>& args)
{
    int64_t effect = -1, progress = -1, step = 4;
    std::optional<uint32_t> seed;
    std::string framesDir;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        int64_t v = 0;
        if (a == "--effect" || a == "--progress" || a == "--step" || a == "--seed") {
            const std::string* text = value();
            const bool isSeed = a == "--seed";
            const int64_t low = a == "--step" ? 1 : 0;
            const int64_t high = a == "--effect" ? kEffectCount : isSeed ? 0xFFFFFFFFll : 100;
            if (!text || !ParseInt(*text, low, high, v))
                return ToolUsageError("render", a + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
            if (a == "--effect")
                effect = v;
            else if (a == "--progress")
                progress = v;
            else if (a == "--step")
                step = v;
            else
                seed = static_cast<uint32_t>(v);
        } else if (a == "--frames") {
            const std::string* text = value();
            if (!text)
                return ToolUsageError("render", "--frames takes a folder");
            framesDir = *text;
        } else if (a.size() > 1 && a[0] == '-') {
            return ToolUsageError("render", "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    const bool frames = !framesDir.empty();
    if (effect < 0 || (!frames && progress < 0) || files.size() != (frames ? 2u : 3u))
        return ToolUsageError("render", "takes an effect, a progress or a frames folder, and the picture files");

    try {
        const Bitmap oldPicture = imaging::LoadPicture(files[0]).Flatten(clBlack);
        const Bitmap newPicture = imaging::LoadPicture(files[1]).Flatten(clBlack);
        EffectRenderer renderer(oldPicture, newPicture, static_cast<int32_t>(effect), static_cast<int32_t>(step));
        if (!frames) {
            imaging::SavePng(renderer.Render(static_cast<int32_t>(progress), seed), files[2]);
            return 0;
        }
        // The frames the control shows: the starting frame, then one per step up to 100.
        std::filesystem::create_directories(framesDir);
        int32_t p = 0;
        renderer.Render(0, seed);
        for (;;) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%03d.png", p);
            imaging::SavePng(renderer.Current(), std::filesystem::path(framesDir) / name);
            if (p == 100)
                break;
            p = std::min<int32_t>(p + static_cast<int32_t>(step), 100);
            renderer.Frame(p);
        }
        return 0;
    } catch (const std::exception& e) {
        return ToolFailed("render", e.what());
    }
}

const ToolCommandRegistration registration{ToolCommand{"render", kUsage, Render}};

}  // namespace
