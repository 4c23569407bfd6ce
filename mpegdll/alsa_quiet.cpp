#include "mpegdll/alsa_quiet.h"

#include <dlfcn.h>

namespace mpegdll {

namespace {

// alsa-lib's snd_lib_error_handler_t, without its header: this library does not link
// alsa-lib, it only reaches it when a sound module has loaded it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsaErrors()
{
    // RTLD_NOLOAD: only an alsa-lib that is loaded already; none loaded means no handler.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa)
        return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(Silent);
    dlclose(alsa);
}

}  // namespace mpegdll
