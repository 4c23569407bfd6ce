/*
 * Loads shared libraries with dlopen, and each one is closed when its Library object is destroyed.
 * Both Load overloads share one path, and the plain one discards the reason.
 */
#include <dlfcn.h>

#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

namespace {

class DlopenLibrary final : public Library {
public:
    explicit DlopenLibrary(void* handle) : m_handle(handle) {}
    ~DlopenLibrary() override { dlclose(m_handle); }
    void* Symbol(const std::string& name) override { return dlsym(m_handle, name.c_str()); }

private:
    void* m_handle;
};

}  // namespace

std::unique_ptr<Library> DlopenLibraryLoader::Load(const std::string& pathOrName)
{
    std::string why;
    return Load(pathOrName, why);
}

std::unique_ptr<Library> DlopenLibraryLoader::Load(const std::string& pathOrName, std::string& why)
{
    if (pathOrName.empty()) {
        why = "no file name";
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not at a
    // later call. RTLD_LOCAL keeps the library's symbols out of libraries loaded after it.
    void* handle = dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        // dlerror can return null, so a fixed reason stands in.
        why = error ? error : "cannot be loaded";
        return nullptr;
    }
    return std::make_unique<DlopenLibrary>(handle);
}

}  // namespace platform::linux_impl
