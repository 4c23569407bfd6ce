// imagesaver-tool decode IN OUT.png: a picture as the show loads it, transparent parts
// flattened onto black, written as a 24-bit PNG.
#include <exception>

#include "imaging/format_registry.h"
#include "imaging/png_encoder.h"
#include "tools/command.h"

namespace {

int RunDecode(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return ToolUsageError("decode", "takes a picture file and the PNG file to write");
    try {
        const imaging::Picture picture = imaging::LoadPicture(args[0]);
        imaging::SavePng(picture.Flatten(clBlack), args[1]);
    } catch (const std::exception& e) {
        return ToolFailed("decode", e.what());
    }
    return 0;
}

const ToolCommandRegistration kDecode({"decode", "decode IN OUT.png    picture file to a 24-bit PNG, as the show loads it",
                                       RunDecode});

}  // namespace
