// Formats whose decoders are still being written.
#include "imaging/byte_reader.h"
#include "imaging/decoder.h"

namespace imaging {

#define PENDING(Name, Text)                                   \
    bool Sniff##Name(std::span<const uint8_t>) { return false; } \
    Picture Decode##Name(const DecodeSource&) { Fail(Text " pictures are not supported yet"); }
PENDING(Psp, "PSP")

}  // namespace imaging
