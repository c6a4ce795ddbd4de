#pragma once
// One screen's lookups of the maker's apps in the store: the request path with its fixed
// parameters, the answer turned into app records (the artist's entry naming the list, each
// app once, optionally without this app), and at most one request in flight: a second ask
// for the same path waits for the same answer, a different path replaces the first, whose
// callers then hear a failure.

#include "engagement/StoreAppRecord.h"
#include "platform/foundation/Value.h"
#include "platform/services/ServiceError.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class StoreAppsLookup {
public:
    static constexpr const char* kCountry = "US";
    using Completion = std::function<void(std::optional<platform::foundation::Array> results,
                                          std::optional<platform::services::ServiceError> error)>;

    struct Apps {
        std::vector<StoreAppRecord> apps;
        std::string artistName; // empty without an artist entry
    };

    // `path` + "&entity=software&country=US" + "&l=<language>" (left out when empty).
    static std::string requestPath(const std::string& path, const std::string& language);
    // The records of a lookup answer in order, each app once; `ownAppId` is dropped.
    static Apps collect(const platform::foundation::Array& results, std::optional<long> ownAppId);

    void load(const std::string& requestPath, Completion completion);
    bool isInFlight() const { return m_state && m_state->inFlight; }
    int requestsMade() const { return m_requests; }

private:
    struct State {
        bool inFlight = false;
        std::string path;
        unsigned generation = 0;
        std::vector<Completion> waiting;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    int m_requests = 0;
};

} // namespace tintora
