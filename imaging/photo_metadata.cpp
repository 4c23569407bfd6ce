#include "imaging/photo_metadata.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "imaging/decoder_module.h"

namespace imaging {

std::optional<PhotoDate> ParsePhotoDate(const std::string& text)
{
    // Fields are read by position: "YYYY?MM?DD" then optionally "?hh?mm" and "?ss".
    auto number = [&](size_t at, size_t width) -> int {
        if (at + width > text.size())
            return -1;
        int n = 0;
        for (size_t i = at; i < at + width; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    PhotoDate d;
    d.year = number(0, 4);
    d.month = number(5, 2);
    d.day = number(8, 2);
    if (d.year < 1800 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return std::nullopt;
    if (text.size() >= 16) {
        d.hour = number(11, 2);
        d.minute = number(14, 2);
        d.second = text.size() >= 19 ? number(17, 2) : 0;
        if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 60)
            d.hour = d.minute = d.second = 0;  // a damaged time still leaves the day
    }
    return d;
}

PhotoMetadata ReadPhotoMetadata(std::span<const uint8_t> bytes)
{
    // The readers live in the decoder module. Without it a photo simply says nothing:
    // missing metadata never keeps a picture from showing.
    const DecoderModule* module = DecoderModuleIfLoadable();
    PhotoMetadata metadata;
    if (module && !bytes.empty())
        module->readMetadata(bytes, metadata);
    return metadata;
}

PhotoMetadata ReadPhotoMetadata(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes(std::min(static_cast<size_t>(size), kMetadataReadLimit));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return ReadPhotoMetadata(bytes);
}

}  // namespace imaging
