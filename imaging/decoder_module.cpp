#include "imaging/decoder_module.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "imaging/byte_reader.h"
#include "platform/library.h"
#include "platform/services.h"

// Where `cmake --install` puts the module, and the way there from the installed program's
// folder ("../lib/x86_64-linux-gnu/imagesaver/" in Debian's layout); builds outside CMake
// (the fuzzers) search the program's folder alone.
#ifndef IMAGESAVER_LIBRARY_FOLDER
#define IMAGESAVER_LIBRARY_FOLDER ""
#endif
#ifndef IMAGESAVER_LIBRARY_FROM_PROGRAM
#define IMAGESAVER_LIBRARY_FROM_PROGRAM ""
#endif
#ifndef IMAGESAVER_VERSION
#define IMAGESAVER_VERSION ""
#endif

namespace imaging {

namespace {

std::atomic<const DecoderModule*> g_given{nullptr};

// Loaded at most once: a module once bound stays loaded for the process, as its code may be
// running on another thread.
struct LoadState {
    std::mutex mutex;
    std::vector<std::string> folders{IMAGESAVER_LIBRARY_FOLDER};
    bool tried = false;
    std::unique_ptr<platform::Library> library;
    const DecoderModule* module = nullptr;
    std::string failure;
};

LoadState& State()
{
    static LoadState state;
    return state;
}

std::string FolderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Tries each folder; the module found and bound, or the reason none was, naming every
// place looked at.
void Load(LoadState& s)
{
    platform::LibraryLoader* loader = platform::Services().libraries;
    std::string reasons;
    std::vector<std::string> tried;
    for (const std::string& folder : s.folders) {
        if (folder.empty())
            continue;
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + kDecoderModuleFile;
        if (std::find(tried.begin(), tried.end(), path) != tried.end())
            continue;
        tried.push_back(path);
        std::string why;
        std::unique_ptr<platform::Library> library = loader ? loader->Load(path, why) : nullptr;
        if (!loader)
            why = "no library loader";
        const auto entry =
            library ? reinterpret_cast<const DecoderModule* (*)()>(library->Symbol(kDecoderModuleEntry)) : nullptr;
        const DecoderModule* module = entry ? entry() : nullptr;
        if (library && !module)
            why = std::string("no ") + kDecoderModuleEntry + " in it";
        else if (module && module->version != kDecoderModuleVersion)
            why = "a module of another kind";
        else if (module && std::strcmp(module->build, IMAGESAVER_VERSION) != 0)
            why = std::string("built for version ") + module->build + ", this program is " + IMAGESAVER_VERSION;
        else if (module) {
            s.library = std::move(library);
            s.module = module;
            return;
        }
        reasons += (reasons.empty() ? "" : "; ") + path + ": " + why;
    }
    s.failure = std::string("cannot load the picture decoders ") + kDecoderModuleFile + " (" +
                (reasons.empty() ? "no folder to look in" : reasons) + ")";
    std::fprintf(stderr, "imagesaver: WebP, AVIF, HEIF and JPEG XL pictures are skipped: %s\n", s.failure.c_str());
}

}  // namespace

void LookForDecoderModuleBeside(const std::string& realProgramFile)
{
    LoadState& s = State();
    const std::lock_guard lock(s.mutex);
    const std::string folder = FolderOf(realProgramFile);
    s.folders.clear();
    if (!folder.empty()) {
        s.folders.push_back(folder);
        s.folders.push_back(folder + IMAGESAVER_LIBRARY_FROM_PROGRAM);
    }
    s.folders.push_back(IMAGESAVER_LIBRARY_FOLDER);
    // A module not found before is looked for again, in the new places.
    if (!s.module)
        s.tried = false;
}

void UseDecoderModule(const DecoderModule* module) { g_given = module; }

const DecoderModule* DecoderModuleIfLoadable()
{
    if (const DecoderModule* given = g_given.load())
        return given;
    LoadState& s = State();
    const std::lock_guard lock(s.mutex);
    if (!s.tried) {
        s.tried = true;
        Load(s);
    }
    return s.module;
}

const DecoderModule& LoadDecoderModule()
{
    if (const DecoderModule* module = DecoderModuleIfLoadable())
        return *module;
    Fail(State().failure);
}

}  // namespace imaging
