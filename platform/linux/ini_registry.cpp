/*
 * Reads registry-style keys from an INI file that is loaded once, on first use. Key paths become
 * section names, and value names become keys within them.
 */
#include <cstdlib>

#include "config/ini_file.h"
#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

struct IniRegistry::Store {
    config::IniFile ini;
};

IniRegistry::IniRegistry() : IniRegistry(DefaultFileName()) {}

IniRegistry::IniRegistry(std::string fileName) : m_fileName(std::move(fileName)) {}

IniRegistry::~IniRegistry() = default;

std::string IniRegistry::DefaultFileName()
{
    // The variable wins over the XDG config folder, and that folder wins over HOME.
    if (const char* file = std::getenv("IMAGESAVER_REGISTRY"); file && *file)
        return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/quendal/registry.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/quendal/registry.ini";
    // With no file name, Ini() loads nothing.
    return {};
}

namespace {

// Key paths are written without a leading "\" in the store.
std::string SectionOf(const std::string& key)
{
    std::string section = key;
    // For example, "\\Software\\X" becomes "Software\\X".
    while (!section.empty() && section.front() == '\\')
        section.erase(0, 1);
    return section;
}

}  // namespace

const config::IniFile& IniRegistry::Ini()
{
    if (!m_store) {
        m_store = std::make_unique<Store>();
        // Loading happens only once, even when the file name is empty, because m_store is set
        // first.
        if (!m_fileName.empty())
            m_store->ini.Load(m_fileName);
    }
    return m_store->ini;
}

std::optional<std::string> IniRegistry::ReadString(const std::string& key, const std::string& value)
{
    // An empty value name is looked up under the key "@".
    return Ini().ReadValue(SectionOf(key), value.empty() ? "@" : value);
}

bool IniRegistry::KeyExists(const std::string& key)
{
    return Ini().SectionExists(SectionOf(key));
}

}  // namespace platform::linux_impl
