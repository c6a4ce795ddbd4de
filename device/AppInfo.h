#pragma once
// Typed reads of the bundle's information dictionary by key index.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace tintora {

enum AppInfoKey {
    AppInfoKeyMainStoryboard = 0,
    AppInfoKeyBundleName = 1,
    AppInfoKeyDisplayName = 2,
    AppInfoKeyBundleIdentifier = 3,
    AppInfoKeyShortVersion = 4,
    AppInfoKeyBundleVersion = 5,
};

class AppInfo {
public:
    // A string unchanged, a number as its text; anything else (or nothing) nullopt.
    std::optional<std::string> stringValueForKey(long index) const;
    // The value when it is a number.
    std::optional<platform::foundation::Value> numberValueForKey(long index) const;
    platform::foundation::Value defaultStoryboardName() const;
    // The information-dictionary key of an index; "" for an index outside 0…5.
    std::string keyMapper(long index) const;
};

} // namespace tintora
