// imagesaver-tool formats: the picture format registry in lookup order (newest entry
// first). An entry hidden by a newer one for the same extension is marked.
#include <cstdio>
#include <set>
#include <string>

#include "imaging/format_registry.h"
#include "tools/command.h"

namespace {

int RunFormats(const std::vector<std::string>& args)
{
    if (!args.empty())
        return ToolUsageError("formats", "takes no arguments");
    const auto formats = imaging::PictureFormats();
    std::set<std::string_view> seen;
    for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
        const std::string extension = it->extension.empty() ? "(none)" : "." + std::string(it->extension);
        const bool hidden = !seen.insert(it->extension).second;
        std::printf("%-8s %-12s %.*s%s\n", extension.c_str(), it->decoder->name,
                    static_cast<int>(it->description.size()), it->description.data(), hidden ? "  (hidden)" : "");
    }
    return 0;
}

const ToolCommandRegistration kFormats({"formats", "formats              the picture formats, in lookup order", RunFormats});

}  // namespace
