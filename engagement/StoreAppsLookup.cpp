/*
 * Builds lookup paths, runs the requests and turns answers into a list of distinct apps. load
 * keeps the callers waiting on the current request in a shared state, and a generation number
 * tells that request's answer from those of replaced ones. Answers are not cached: asking for the
 * same path after completion sends a new request.
 */
#include "engagement/StoreAppsLookup.h"

#include "platform/services/StoreLookup.h"

#include <unordered_set>

namespace tintora {

using platform::foundation::Array;
using platform::foundation::Value;
using platform::services::ServiceError;

std::string StoreAppsLookup::requestPath(const std::string& path, const std::string& language) {
    // Parameters are joined with "&", so the path must already contain its "?" part. The language
    // is added without escaping.
    std::string p = path + "&entity=software" + "&country=" + kCountry;
    if (!language.empty()) p += "&l=" + language;
    return p;
}

StoreAppsLookup::Apps StoreAppsLookup::collect(const Array& results, std::optional<long> ownAppId) {
    Apps out;
    // Apps are the same app by id: a set of the ids kept so far (a search through the list
    // for every result made a large answer quadratic).
    std::unordered_set<long> kept;
    for (const Value& r : results) {
        if (r["wrapperType"].toString() == "artist" && !r["artistName"].toString().empty())
            out.artistName = r["artistName"].toString();
        auto app = StoreAppRecord::fromLookupResult(r);
        if (!app) continue;
        if (ownAppId && app->appId == *ownAppId) continue;
        if (!kept.insert(app->appId).second) continue;
        out.apps.push_back(std::move(*app));
    }
    return out;
}

void StoreAppsLookup::load(const std::string& requestPath, Completion completion) {
    // The callback below shares this state, so an answer arriving after the lookup object is gone
    // still finds it valid.
    auto state = m_state;
    if (state->inFlight && state->path == requestPath) {
        if (completion) state->waiting.push_back(std::move(completion));
        return;
    }
    if (state->inFlight) {
        // The earlier request's answer no longer counts; its callers hear so now.
        auto superseded = std::move(state->waiting);
        state->waiting.clear();
        for (auto& c : superseded)
            c(std::nullopt,
              ServiceError{platform::services::StoreLookup::kErrorDomain, 4, "replaced by a newer lookup"});
    }
    state->inFlight = true;
    state->path = requestPath;
    const unsigned generation = ++state->generation;
    if (completion) state->waiting.push_back(std::move(completion));
    ++m_requests;
    platform::services::StoreLookup::shared().lookup(
        requestPath, [state, generation](std::optional<Array> results, std::optional<ServiceError> error) {
            // If path B replaces path A, A's answer carries generation 1 against a current 2 and
            // is dropped.
            if (generation != state->generation) return;
            state->inFlight = false;
            // The list is emptied and the flag lowered before the calls, so a caller may start
            // another load from its callback.
            auto waiting = std::move(state->waiting);
            state->waiting.clear();
            for (auto& c : waiting)
                c(results, error);
        });
}

} // namespace tintora
