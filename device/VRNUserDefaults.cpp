/*
 * Forwards typed reads and writes to the shared defaults store, swapping the setter arguments
 * because the store takes the key first. Only the string getter adds logic, checking the stored
 * type before converting.
 */
#include "device/VRNUserDefaults.h"

#include "platform/foundation/UserDefaults.h"

namespace tintora {

using platform::foundation::UserDefaults;

void VRNUserDefaults::setInteger(std::int64_t value, const std::string& key) {
    UserDefaults::standard().setInteger(key, value);
}

std::int64_t VRNUserDefaults::integerForKey(const std::string& key) {
    return UserDefaults::standard().integerForKey(key);
}

void VRNUserDefaults::setBool(bool value, const std::string& key) {
    UserDefaults::standard().setBool(key, value);
}

bool VRNUserDefaults::boolForKey(const std::string& key) {
    return UserDefaults::standard().boolForKey(key);
}

void VRNUserDefaults::setString(const std::string& value, const std::string& key) {
    UserDefaults::standard().setString(key, value);
}

std::optional<std::string> VRNUserDefaults::stringForKey(const std::string& key) {
    auto value = UserDefaults::standard().objectForKey(key);
    if (value.isNull()) return std::nullopt;
    // A stored number is accepted as well and comes back as text; other non-string types read as
    // nullopt.
    if (!value.isString() && !value.isNumber()) return std::nullopt;
    return value.toString();
}

} // namespace tintora
