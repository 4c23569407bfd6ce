#pragma once
// The decoder module: the decoders of today's formats (WebP, AVIF, HEIF, JPEG XL) and the
// photo metadata reader, built into a loadable module of their own (imagesaver-decoders.so)
// with the large libraries they need (libavif and libheif bring the AV1 and HEVC codecs,
// libjxl, Exiv2). A show of JPEG and PNG pictures never loads them, so the program starts
// without linking some ninety libraries; the first picture that needs the module loads it,
// once, through the platform's library loader.
//
// The module lies in the program's library folder and is found as the program's other
// modules are (platform/modules.h).
//
// The module's entry points let no exception out: a decoding fault comes back as text and
// is raised here, on the program's side, as the DecodeError it would have been.
#include <cstdint>
#include <span>
#include <string>

#include "imaging/decoder.h"

namespace imaging {

struct PhotoMetadata;  // imaging/photo_metadata.h

inline constexpr const char* kDecoderModuleFile = "imagesaver-decoders.so";
// The module's one export: a function taking nothing and returning const DecoderModule*.
inline constexpr const char* kDecoderModuleEntry = "imagesaver_decoder_module";
// Raised whenever DecoderModule changes shape, so that a module of another build is refused
// rather than called through the wrong layout.
inline constexpr uint32_t kDecoderModuleVersion = 1;

enum class ModuleFormat : int32_t { Webp, Avif, Heif, Jxl };
enum class ModuleOutcome : int32_t { Done, Failed, OutOfMemory };

struct DecoderModule {
    uint32_t version;    // kDecoderModuleVersion
    const char* build;   // the project version it was built from; must equal the program's
    // Fills picture (Done) or error, the DecodeError text (Failed).
    ModuleOutcome (*decode)(ModuleFormat format, const DecodeSource& source, Picture& picture, std::string& error);
    // What the photo says about itself; empty fields for anything it cannot read.
    void (*readMetadata)(std::span<const uint8_t> bytes, PhotoMetadata& metadata);
};

// Makes module the one used, with no loading: for programs that link the decoders in
// (tests, fuzzers, the author tool). nullptr goes back to loading.
void UseDecoderModule(const DecoderModule* module);

// The module, loaded on the first call. When it cannot be loaded, a DecodeError says why, so
// that the picture is skipped as other unreadable pictures are; the first time, a line on
// stderr says so too. Each later call looks again (a module installed meanwhile is found).
const DecoderModule& LoadDecoderModule();

// The same, nullptr instead of an error (the photo metadata does without).
const DecoderModule* DecoderModuleIfLoadable();

}  // namespace imaging
