#pragma once
// The decoders built into the decoder module (imaging/decoder_module.h), under names of
// their own: the core's DecodeWebp and the others hand their work to these through the
// module. Each throws DecodeError with a text naming the format, as every decoder does.
#include <span>

#include "imaging/decoder.h"
#include "imaging/decoder_module.h"
#include "imaging/photo_metadata.h"

namespace imaging::module {

Picture DecodeWebp(const DecodeSource& source);
Picture DecodeAvif(const DecodeSource& source);
Picture DecodeHeif(const DecodeSource& source);
Picture DecodeJxl(const DecodeSource& source);
// Never throws: what cannot be read is simply absent.
PhotoMetadata ReadPhotoMetadata(std::span<const uint8_t> bytes);

// The module's table, for the module's export and for programs that link the decoders in
// (UseDecoderModule).
const DecoderModule& LinkedDecoderModule();

}  // namespace imaging::module
