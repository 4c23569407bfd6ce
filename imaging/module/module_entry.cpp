// The decoder module's one export, looked up by name when the program loads the module.
#include "imaging/module/module_decoders.h"

extern "C" __attribute__((visibility("default"))) const imaging::DecoderModule* imagesaver_decoder_module()
{
    return &imaging::module::LinkedDecoderModule();
}
