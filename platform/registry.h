#pragma once
// Read-only access to the user's registry values. Stands in for TRegistry on
// HKEY_CURRENT_USER. Keys are paths such as "Software\Quendal\Sunset Saver";
// the value name "" (written "@" in the store) is the key's default value.
#include <optional>
#include <string>

namespace platform {

class Registry {
public:
    virtual ~Registry() = default;
    // The string value, or nothing when the key or the value does not exist.
    virtual std::optional<std::string> ReadString(const std::string& key, const std::string& value) = 0;
    // True when the key exists, whatever values it holds (opening it without creating it).
    virtual bool KeyExists(const std::string& key) = 0;
};

}  // namespace platform
