// The decoder module's table: its decoders behind entry points that let no exception out,
// so that none has to cross from the module into the program.
#include <new>
#include <string>

#include "imaging/module/module_decoders.h"

#ifndef IMAGESAVER_VERSION
#define IMAGESAVER_VERSION ""
#endif

namespace imaging::module {

namespace {

using DecodeFunction = Picture (*)(const DecodeSource&);

// Indexed by ModuleFormat.
constexpr DecodeFunction kDecoders[] = {DecodeWebp, DecodeAvif, DecodeHeif, DecodeJxl};

ModuleOutcome Decode(ModuleFormat format, const DecodeSource& source, Picture& picture, std::string& error)
{
    const auto index = static_cast<size_t>(format);
    if (index >= std::size(kDecoders)) {
        error = "Unknown picture format";
        return ModuleOutcome::Failed;
    }
    try {
        picture = kDecoders[index](source);
        return ModuleOutcome::Done;
    } catch (const std::bad_alloc&) {
        return ModuleOutcome::OutOfMemory;
    } catch (const std::exception& e) {
        error = e.what();
        return ModuleOutcome::Failed;
    } catch (...) {
        error = "Unreadable picture";
        return ModuleOutcome::Failed;
    }
}

void ReadMetadata(std::span<const uint8_t> bytes, PhotoMetadata& metadata)
{
    try {
        metadata = ReadPhotoMetadata(bytes);
    } catch (...) {
        metadata = {};
    }
}

constexpr DecoderModule kModule{kDecoderModuleVersion, IMAGESAVER_VERSION, Decode, ReadMetadata};

}  // namespace

const DecoderModule& LinkedDecoderModule() { return kModule; }

}  // namespace imaging::module
