#pragma once
// The registry values the saver reads, kept in an INI file: $IMAGESAVER_REGISTRY, else
// $XDG_CONFIG_HOME/quendal/registry.ini (else ~/.config/quendal/registry.ini). One section
// per key path, "@" names the default value; read once, on first use, with the settings
// file's own reader. Stands in for TRegistry on HKEY_CURRENT_USER.
#include <memory>
#include <optional>
#include <string>

#include "config/ini_file.h"
#include "platform/registry.h"

namespace config {

class IniRegistry final : public platform::Registry {
public:
    IniRegistry();
    explicit IniRegistry(std::string fileName);
    std::optional<std::string> ReadString(const std::string& key, const std::string& value) override;
    bool KeyExists(const std::string& key) override;
    static std::string DefaultFileName();

private:
    const IniFile& Ini();
    std::string m_fileName;
    std::optional<IniFile> m_ini;  // loaded on first use
};

// Installs one IniRegistry, for the life of the process, as the platform's registry.
void InstallIniRegistry();

}  // namespace config
