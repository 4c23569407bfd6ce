/*
 * Serves registry reads from an INI file: a key path names a section, with its leading backslashes
 * removed, and a value name names a key, an empty one read as "@". The file is loaded on the first
 * read and kept for the object's life; InstallIniRegistry makes one instance the platform's
 * registry.
 */
#include "config/ini_registry.h"

#include <cstdlib>

#include "platform/services.h"

namespace config {

namespace {

// Key paths are written without a leading "\" in the store.
std::string SectionOf(const std::string& key)
{
    std::string section = key;
    // Every leading backslash goes, so "\A\B" and "A\B" name one section; inner backslashes stay.
    while (!section.empty() && section.front() == '\\')
        section.erase(0, 1);
    return section;
}

}  // namespace

IniRegistry::IniRegistry() : IniRegistry(DefaultFileName()) {}

IniRegistry::IniRegistry(std::string fileName) : m_fileName(std::move(fileName)) {}

std::string IniRegistry::DefaultFileName()
{
    if (const char* file = std::getenv("IMAGESAVER_REGISTRY"); file && *file)
        return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/quendal/registry.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/quendal/registry.ini";
    // An empty name makes Ini() load nothing, so every read finds nothing.
    return {};
}

const IniFile& IniRegistry::Ini()
{
    if (!m_ini) {
        // Made before loading, so with no file name or a failed Load the registry is an empty file
        // and is never loaded again.
        m_ini.emplace();
        if (!m_fileName.empty())
            m_ini->Load(m_fileName);
    }
    return *m_ini;
}

std::optional<std::string> IniRegistry::ReadString(const std::string& key, const std::string& value)
{
    return Ini().ReadValue(SectionOf(key), value.empty() ? "@" : value);
}

bool IniRegistry::KeyExists(const std::string& key)
{
    return Ini().SectionExists(SectionOf(key));
}

void InstallIniRegistry()
{
    // Never destroyed: late users at exit still find it.
    static auto* registry = new IniRegistry;
    platform::Services().registry = registry;
}

}  // namespace config
