// imagesaver-tool formats: the picture format registry in lookup order (newest entry
// first). An entry hidden by a newer one for the same extension is marked.
// `formats --decoders` prints one line per decoder instead, for scripts: the extensions that
// reach it, oldest registration first, then a tab and its name (fuzz/run builds its targets
// from it).
#include <cstdio>
#include <set>
#include <string>

#include "imaging/format_registry.h"
#include "tools/command.h"

namespace {

void PrintRegistry()
{
    const auto formats = imaging::PictureFormats();
    std::set<std::string_view> seen;
    for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
        const std::string extension = it->extension.empty() ? "(none)" : "." + std::string(it->extension);
        const bool hidden = !seen.insert(it->extension).second;
        std::printf("%-8s %-12s %.*s%s\n", extension.c_str(), it->decoder->name,
                    static_cast<int>(it->description.size()), it->description.data(), hidden ? "  (hidden)" : "");
    }
}

void PrintDecoders()
{
    for (const imaging::Decoder* decoder : imaging::PictureDecoders()) {
        std::string line;
        std::set<std::string_view> listed;
        for (const imaging::PictureFormat& format : imaging::PictureFormats()) {
            if (!format.extension.empty() && imaging::FindPictureFormat(format.extension)->decoder == decoder &&
                listed.insert(format.extension).second)
                line += (line.empty() ? "" : " ") + std::string(format.extension);
        }
        std::printf("%s\t%s\n", line.c_str(), decoder->name);
    }
}

int RunFormats(const std::vector<std::string>& args)
{
    if (args.empty()) {
        PrintRegistry();
        return 0;
    }
    if (args.size() == 1 && args[0] == "--decoders") {
        PrintDecoders();
        return 0;
    }
    return ToolUsageError("formats", "takes no arguments or --decoders");
}

const ToolCommandRegistration kFormats(
    {"formats", "formats [--decoders] the picture formats, in lookup order, or by decoder", RunFormats});

}  // namespace
