#include "platform/modules.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/library.h"
#include "platform/services.h"

// Where `cmake --install` puts the modules, and the way there from the installed program's
// folder ("../lib/x86_64-linux-gnu/imagesaver/" in Debian's layout). Builds outside CMake
// (the fuzzers) search the program's folder alone.
#ifndef IMAGESAVER_LIBRARY_FOLDER
#define IMAGESAVER_LIBRARY_FOLDER ""
#endif
#ifndef IMAGESAVER_LIBRARY_FROM_PROGRAM
#define IMAGESAVER_LIBRARY_FROM_PROGRAM ""
#endif

namespace platform {

namespace {

struct ModuleState {
    std::mutex mutex;
    std::vector<std::string> folders{IMAGESAVER_LIBRARY_FOLDER};
    // Modules once loaded, never unloaded.
    std::vector<std::unique_ptr<Library>> loaded;
};

// Never destroyed: a module unloaded at exit would take the memory its libraries still hold
// out of reach (leak checkers report it), and a thread still in its code would crash.
ModuleState& State()
{
    static auto* state = new ModuleState;
    return *state;
}

}  // namespace

void LookForModulesBeside(const std::string& realProgramFile)
{
    ModuleState& s = State();
    const std::lock_guard lock(s.mutex);
    const size_t slash = realProgramFile.rfind('/');
    s.folders.clear();
    if (slash != std::string::npos) {
        const std::string folder = realProgramFile.substr(0, slash + 1);
        s.folders.push_back(folder);
        s.folders.push_back(folder + IMAGESAVER_LIBRARY_FROM_PROGRAM);
    }
    s.folders.push_back(IMAGESAVER_LIBRARY_FOLDER);
}

std::vector<std::string> ModulePaths(const char* file)
{
    ModuleState& s = State();
    const std::lock_guard lock(s.mutex);
    std::vector<std::string> paths;
    for (const std::string& folder : s.folders) {
        if (folder.empty())
            continue;
        std::string path = folder + (folder.back() == '/' ? "" : "/") + file;
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(std::move(path));
    }
    return paths;
}

void* LoadModuleEntry(const char* file, const char* entry, std::string& why)
{
    LibraryLoader* loader = Services().libraries;
    const std::vector<std::string> paths = ModulePaths(file);
    why.clear();
    for (const std::string& path : paths) {
        std::string reason;
        std::unique_ptr<Library> library = loader ? loader->Load(path, reason) : nullptr;
        if (!loader)
            reason = "no library loader";
        void* address = library ? library->Symbol(entry) : nullptr;
        if (address) {
            ModuleState& s = State();
            const std::lock_guard lock(s.mutex);
            s.loaded.push_back(std::move(library));
            return address;
        }
        if (library)
            reason = std::string("no ") + entry + " in it";
        else if (reason.rfind(path + ": ", 0) == 0)
            reason.erase(0, path.size() + 2);  // dlerror names the file too
        why += (why.empty() ? "" : "; ") + path + ": " + reason;
    }
    if (why.empty())
        why = "no folder to look in";
    return nullptr;
}

}  // namespace platform
