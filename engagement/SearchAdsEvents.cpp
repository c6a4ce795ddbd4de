/*
 * Requests the search-ads attribution details and turns them into one analytics event. The answer
 * is a dictionary of dictionaries: attributesFromDetails flattens its first entry into event
 * parameters, and trackSearchAdAttributes sends them only if an inner dictionary holds the
 * attribution key. The logging flag affects log output only, never whether the event is sent.
 */
#include "engagement/SearchAdsEvents.h"

#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Log.h"
#include "platform/services/SearchAdsClient.h"

#include <algorithm>

namespace tintora {

namespace log = platform::foundation::log;
using platform::foundation::Dictionary;
using platform::foundation::Value;

SearchAdsEvents& SearchAdsEvents::sharedInstance() {
    static SearchAdsEvents instance;
    return instance;
}

Value SearchAdsEvents::getValueForKey(const Dictionary& dictionary, const std::string& key) {
    for (const auto& [k, v] : dictionary) {
        if (const Dictionary* inner = v.asDictionary()) {
            auto it = inner->find(key);
            if (it != inner->end()) return it->second;
        }
    }
    return Value();
}

std::optional<Dictionary> SearchAdsEvents::attributesFromDetails(const Dictionary& details) {
    if (details.empty()) return std::nullopt;
    // First means first in key order, not order of arrival. If that value is no dictionary, the
    // later ones are not tried.
    const Dictionary* fields = details.begin()->second.asDictionary();
    if (!fields) return std::nullopt;
    Dictionary params;
    for (const auto& [name, value] : *fields) {
        std::string key = name;
        // For example, "iad-campaign-id" becomes "iad_campaign_id". Two names that differ only in
        // these characters end up as one key, and the one visited later wins.
        std::replace(key.begin(), key.end(), '-', '_');
        params[key] = value;
    }
    return params;
}

void SearchAdsEvents::trackSearchAdAttributes() {
    auto& client = platform::services::SearchAdsClient::sharedClient();
    // Without support for the request nothing is asked, logged or sent.
    if (!client.respondsToRequest()) return;
    client.requestAttributionDetails(
        [this](Dictionary details, std::optional<platform::services::ServiceError> error) {
            if (error) {
                if (boolLoging)
                    log::logf(log::Level::Info, "%s at %d : %s", "trackSearchAdAttributes", __LINE__,
                              error->description().c_str());
                return;
            }
            log::debug("SearchAds Attribution : " + platform::foundation::describe(Value(details)));
            auto params = attributesFromDetails(details);
            // An empty answer, or one whose first value is no dictionary, ends here without an
            // event.
            if (!params) return;
            log::debug("PARAMS " + platform::foundation::describe(Value(*params)));
            // "iad-attribution" counts when present, whatever its value (also "false").
            bool found = false;
            for (const auto& entry : details)
                if (const Dictionary* inner = entry.second.asDictionary();
                    inner && inner->count("iad-attribution"))
                    found = true;
            if (found) EventTracker::tagEvent(AnalyticsEvent::kSearchAdsNew, *params);
            if (boolLoging)
                log::debug("SearchAds Attribution : " + platform::foundation::describe(Value(details)));
        });
}

} // namespace tintora
