// Every test program decodes today's picture formats with the decoders linked in, as the
// author tool does, rather than loading the module from the build folder: a test then
// checks the decoders, wherever it runs. The module's loading has tests of its own.
#include "imaging/module/module_decoders.h"

namespace {

const bool kLinked = (imaging::UseDecoderModule(&imaging::module::LinkedDecoderModule()), true);

}  // namespace
