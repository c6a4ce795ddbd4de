#pragma once
// The one-time search-ads attribution report of an installation's first launch.

#include "platform/foundation/Value.h"

#include <atomic>

namespace tintora {

class SearchAdsEvents {
public:
    static SearchAdsEvents& sharedInstance();

    // Asks for the attribution details and reports them as "SEARCH_ADS_NEW".
    void trackSearchAdAttributes();
    void shouldLogging(bool on) { boolLoging = on; }
    // The value under `key` in the first value of `dictionary` (key order) that is a
    // dictionary holding it; one level deep only. Null when none does.
    static platform::foundation::Value getValueForKey(const platform::foundation::Dictionary& dictionary,
                                                      const std::string& key);
    // The event attributes made from attribution details: the first top-level value's
    // fields with every "-" in a name turned into "_". Nullopt when there is none.
    static std::optional<platform::foundation::Dictionary>
    attributesFromDetails(const platform::foundation::Dictionary& details);

    std::atomic<bool> boolLoging{true};

    SearchAdsEvents() = default;
};

} // namespace tintora
