#pragma once
// Typed access to the standard user defaults; nothing cached, absent keys read as zero.

#include <cstdint>
#include <optional>
#include <string>

namespace tintora {

class VRNUserDefaults {
public:
    VRNUserDefaults() = delete;

    static void setInteger(std::int64_t value, const std::string& key);
    static std::int64_t integerForKey(const std::string& key);
    static void setBool(bool value, const std::string& key);
    static bool boolForKey(const std::string& key);
    static void setString(const std::string& value, const std::string& key);
    // Nullopt when no string is stored under the key.
    static std::optional<std::string> stringForKey(const std::string& key);
};

} // namespace tintora
