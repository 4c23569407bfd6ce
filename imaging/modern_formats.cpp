// The formats of today (WebP, AVIF, HEIF, JPEG XL): told by their first bytes here, decoded
// in the decoder module (decoder_module.h), whose libraries are loaded only when a picture
// of one of them is first read. Telling a format never loads anything.
#include <cstring>
#include <new>
#include <string>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/decoder_module.h"
#include "imaging/iso_boxes.h"

namespace imaging {

namespace {

Picture DecodeInModule(ModuleFormat format, const DecodeSource& source)
{
    const DecoderModule& module = LoadDecoderModule();
    Picture picture;
    std::string error;
    switch (module.decode(format, source, picture, error)) {
    case ModuleOutcome::Done:
        return picture;
    case ModuleOutcome::OutOfMemory:
        throw std::bad_alloc();
    case ModuleOutcome::Failed:
        break;
    }
    Fail(error);
}

// A JPEG XL file is a bare codestream or an ISO container with its own signature box.
constexpr uint8_t kJxlCodestream[] = {0xFF, 0x0A};
constexpr uint8_t kJxlContainer[] = {0x00, 0x00, 0x00, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};

bool StartsWith(std::span<const uint8_t> data, std::span<const uint8_t> signature)
{
    return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

}  // namespace

bool SniffWebp(std::span<const uint8_t> data)
{
    return data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 && std::memcmp(data.data() + 8, "WEBP", 4) == 0;
}

bool SniffAvif(std::span<const uint8_t> data) { return IsoHasBrand(data, {"avif", "avis"}); }

bool SniffHeif(std::span<const uint8_t> data)
{
    return IsoHasBrand(data, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"});
}

bool SniffJxl(std::span<const uint8_t> data)
{
    return StartsWith(data, kJxlCodestream) || StartsWith(data, kJxlContainer);
}

Picture DecodeWebp(const DecodeSource& source) { return DecodeInModule(ModuleFormat::Webp, source); }
Picture DecodeAvif(const DecodeSource& source) { return DecodeInModule(ModuleFormat::Avif, source); }
Picture DecodeHeif(const DecodeSource& source) { return DecodeInModule(ModuleFormat::Heif, source); }
Picture DecodeJxl(const DecodeSource& source) { return DecodeInModule(ModuleFormat::Jxl, source); }

}  // namespace imaging
