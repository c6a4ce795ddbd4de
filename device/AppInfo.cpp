/*
 * Reads the app's information dictionary through small key indexes. Each read goes from the index
 * to a key name in keyMapper, then to the main bundle, and the two readers that return an optional
 * filter the value by type.
 */
#include "device/AppInfo.h"

#include "platform/foundation/Bundle.h"

namespace tintora {

// Takes any long; the empty string for an unlisted index is what the optional readers test before
// they touch the bundle.
std::string AppInfo::keyMapper(long index) const {
    switch (index) {
    case AppInfoKeyMainStoryboard:
        return "UIMainStoryboardFile";
    case AppInfoKeyBundleName:
        return "CFBundleName";
    case AppInfoKeyDisplayName:
        return "CFBundleDisplayName";
    case AppInfoKeyBundleIdentifier:
        return "CFBundleIdentifier";
    case AppInfoKeyShortVersion:
        return "CFBundleShortVersionString";
    case AppInfoKeyBundleVersion:
        return "CFBundleVersion";
    default:
        return "";
    }
}

std::optional<std::string> AppInfo::stringValueForKey(long index) const {
    std::string key = keyMapper(index);
    if (key.empty()) return std::nullopt;
    auto value = platform::foundation::Bundle::main().objectForInfoDictionaryKey(key);
    if (value.isString()) return *value.asString();
    // An entry stored as a number still yields text.
    if (value.isInteger() || value.isReal()) return value.toString();
    return std::nullopt;
}

std::optional<platform::foundation::Value> AppInfo::numberValueForKey(long index) const {
    std::string key = keyMapper(index);
    if (key.empty()) return std::nullopt;
    auto value = platform::foundation::Bundle::main().objectForInfoDictionaryKey(key);
    if (value.isNumber()) return value;
    return std::nullopt;
}

// The raw value goes out without a type check, so the caller must test it.
platform::foundation::Value AppInfo::defaultStoryboardName() const {
    return platform::foundation::Bundle::main().objectForInfoDictionaryKey(
        keyMapper(AppInfoKeyMainStoryboard));
}

} // namespace tintora
