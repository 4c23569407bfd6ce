/*
 * Finds the decoder module once for the whole process, either one handed in through
 * UseDecoderModule or one loaded through the platform's loader, and checks its layout version and
 * build string before use. g_given is read without the lock and wins over any loaded module. The
 * load itself runs under LoadState's mutex, so two pictures arriving together load it only once. A
 * failed load leaves module null, so a later call tries again, while said keeps the stderr line to
 * the first failure.
 */
#include "imaging/decoder_module.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "imaging/byte_reader.h"
#include "platform/modules.h"

#ifndef IMAGESAVER_VERSION
#define IMAGESAVER_VERSION ""
#endif

namespace imaging {

namespace {

std::atomic<const DecoderModule*> g_given{nullptr};

struct LoadState {
    std::mutex mutex;
    const DecoderModule* module = nullptr;
    bool said = false;
};

LoadState& State()
{
    static LoadState state;
    return state;
}

// The module bound, or the reason it is not in failure.
void Load(LoadState& s, std::string& failure)
{
    std::string why;
    const auto entry =
        reinterpret_cast<const DecoderModule* (*)()>(platform::LoadModuleEntry(kDecoderModuleFile, kDecoderModuleEntry, why));
    const DecoderModule* module = entry ? entry() : nullptr;
    // An entry that yields nothing or another layout version is refused before build is read,
    // since that field's place depends on the layout.
    if (entry && (!module || module->version != kDecoderModuleVersion))
        why = "a module of another kind";
    else if (module && std::strcmp(module->build, IMAGESAVER_VERSION) != 0)
        why = std::string("built for version ") + module->build + ", this program is " + IMAGESAVER_VERSION;
    else if (module) {
        s.module = module;
        return;
    }
    failure = std::string("cannot load the picture decoders ") + kDecoderModuleFile + " (" + why + ")";
    if (!s.said)
        std::fprintf(stderr, "imagesaver: WebP, AVIF, HEIF and JPEG XL pictures are skipped: %s\n", failure.c_str());
    s.said = true;
}

// The module, or nullptr with the reason in failure.
const DecoderModule* Module(std::string& failure)
{
    // A given module skips the lock and any loading, even when one was loaded earlier.
    if (const DecoderModule* given = g_given.load())
        return given;
    LoadState& s = State();
    const std::lock_guard lock(s.mutex);
    if (!s.module)
        Load(s, failure);
    return s.module;
}

}  // namespace

void UseDecoderModule(const DecoderModule* module) { g_given = module; }

const DecoderModule* DecoderModuleIfLoadable()
{
    std::string failure;
    return Module(failure);
}

const DecoderModule& LoadDecoderModule()
{
    std::string failure;
    if (const DecoderModule* module = Module(failure))
        return *module;
    Fail(failure);
}

}  // namespace imaging
