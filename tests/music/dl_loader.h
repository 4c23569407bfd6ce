/*
 * Wraps dlopen and dlsym behind the platform's library interfaces. The loader resolves every
 * symbol at once and hands the handle to a library object, which owns it and closes it when
 * destroyed.
 */
#pragma once
// A dlopen loader for tests, until the product's Linux loader is at hand.
#include <dlfcn.h>

#include <memory>
#include <string>

#include "platform/library.h"

namespace testing_music {

class DlLibrary final : public platform::Library {
public:
    explicit DlLibrary(void* handle) : m_handle(handle) {}
    ~DlLibrary() override { dlclose(m_handle); }
    void* Symbol(const std::string& name) override { return dlsym(m_handle, name.c_str()); }

private:
    void* m_handle;
};

class DlLoader final : public platform::LibraryLoader {
public:
    std::unique_ptr<platform::Library> Load(const std::string& pathOrName) override
    {
        void* handle = dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A path that dlopen cannot load yields null, which the caller sees as a refused load.
        if (!handle)
            return nullptr;
        return std::make_unique<DlLibrary>(handle);
    }
};

}  // namespace testing_music
