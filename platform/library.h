#pragma once
// Loading a shared library by path and binding its exports by name.
// Stands in for LoadLibrary / GetProcAddress / FreeLibrary.
#include <memory>
#include <string>

namespace platform {

class Library {
public:
    virtual ~Library() = default;  // unloads the library
    // The address of the export, or nullptr when the library has none of that name.
    virtual void* Symbol(const std::string& name) = 0;
};

class LibraryLoader {
public:
    virtual ~LibraryLoader() = default;
    // Loads by path (with a '/') or by name through the library search path;
    // nullptr when the library cannot be loaded.
    virtual std::unique_ptr<Library> Load(const std::string& pathOrName) = 0;
    // The same, with the reason in why when the library cannot be loaded (a missing file,
    // a dependency missing, a file that is no library).
    virtual std::unique_ptr<Library> Load(const std::string& pathOrName, std::string& why)
    {
        std::unique_ptr<Library> library = Load(pathOrName);
        if (!library)
            why = "cannot be loaded";
        return library;
    }
};

}  // namespace platform
