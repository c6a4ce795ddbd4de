#pragma once
// One app as the store's lookup service describes it (a result whose "kind" is "software"):
// identifier, name, bundle identifier, average rating and count, icon location and whether
// it runs here. Two records are the same app when their store identifiers are equal.
//
// Compatibility (our rule): an app runs here when its "minimumOsVersion" is at most
// kSupportedOsVersion (a missing one counts as met) and it is built for phones: it has phone
// screenshots ("screenshotUrls") or lists "iosUniversal" among its "features". Tablet-only
// apps and apps that need a newer system are incompatible.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace tintora {

struct StoreAppRecord {
    static constexpr const char* kSupportedOsVersion = "17.0";

    long appId = 0;
    std::string name;
    std::string bundleId;
    double averageUserRating = 0;
    long userRatingCount = 0;
    std::string iconURL;
    bool isCompatible = true;

    // nullopt for a result that is no app (the artist's entry) or has no identifier.
    static std::optional<StoreAppRecord> fromLookupResult(const platform::foundation::Value& result);
    static bool isCompatibleResult(const platform::foundation::Value& result);
    // -1, 0 or 1 comparing dotted version texts number by number ("9.3" < "10.0").
    static int compareVersions(const std::string& a, const std::string& b);

    bool operator==(const StoreAppRecord& other) const { return appId == other.appId; }
};

} // namespace tintora
