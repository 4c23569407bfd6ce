// libFuzzer target: arbitrary bytes through the decoder of one extension, chosen when the
// target is built (-DFUZZ_EXTENSION="tga"; "" gives the by-signature route). A picture or
// a DecodeError are both fine; anything else (a crash, a sanitizer report, a hang, memory
// without bound) is a finding. Inputs of odd length are decoded for a small box, so that
// the paths that decode a smaller picture are fuzzed too.
#include <cstddef>
#include <cstdint>

#include "imaging/format_registry.h"
#include "imaging/module/module_decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    imaging::UseDecoderModule(&imaging::module::LinkedDecoderModule());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const imaging::FitBox fit = size % 2 ? imaging::FitBox{64, 48} : imaging::FitBox{};
    try {
        imaging::DecodePicture(std::span<const uint8_t>(data, size), FUZZ_EXTENSION, {}, fit);
    } catch (const imaging::DecodeError&) {
    }
    return 0;
}
