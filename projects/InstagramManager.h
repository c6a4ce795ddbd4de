#pragma once
// Reads the recent-media feed of one photo-sharing account, page by page, into records
// (InstaResponse). Two sources give the same records: the service's media API over HTTPS,
// and the feed's mirror in the realtime database ("Instagram/data", entries keyed "0",
// "1", ...), which `fetch` and `fetchCount` read. The manager keeps the position between
// pages (`pagination`); setting it to nullptr starts the feed over.
//
// Settings: the API's base URL, the account and the access token come from the build
// settings (empty unless the packager sets them); a token stored with `update` under
// kAccessTokenKey lives in the credential store and wins, a user id stored under
// kUserIdKey lives in the user defaults and wins. There is no built-in token: without one
// the API is not asked. The request URL carries the token, so it is never logged.
//
// Every completion runs on the main queue, exactly once: with a page, with nothing (the
// feed is done, or the mirror holds nothing there), or with an error. A page asked while
// one of the same source is in flight completes at once with kErrorBusy.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/services/DatabaseQuery.h"
#include "projects/InstaResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::net {
class URLSessionTask;
}

namespace tintora {

class InstagramManager {
public:
    static constexpr const char* kAccessTokenKey = "InstagramAccessTokenKey";
    static constexpr const char* kUserIdKey = "InstagramUserIdKey";
    static constexpr const char* kMirrorPath = "Instagram/data";
    static constexpr std::int64_t kDefaultPageSize = 10;

    static constexpr const char* kErrorDomain = "PhotoFeed";
    enum ErrorCode {
        kErrorBusy = 1,          // a page of this source is still being read
        kErrorNotConfigured = 2, // no API base URL, account or token, or a base URL that is not https
        kErrorMalformed = 3,     // the answer is not a feed page
        kErrorHTTPStatus = 4,    // the API answered with a status other than 200
        kErrorInvalidCount = 5,  // a page of fewer than one item was asked
    };

    using Completion =
        std::function<void(std::shared_ptr<InstaResponse>, std::optional<platform::foundation::Error>)>;

    static InstagramManager& shared();

    // The start-up sequence calls it; there is nothing to listen to.
    void registerListener();

    // The next page of 10 (of `count`) items from the database mirror.
    void fetch(Completion completion);
    void fetchCount(std::int64_t count, Completion completion);
    void fetchFIRInstafeedCount(std::int64_t count, Completion completion);
    // The next page from the media API.
    void fetchInstafeedCount(std::int64_t count, Completion completion);

    std::string getAccessToken() const;
    std::string getUserId() const;
    // Stores a setting: the token in the credential store, anything else in the user defaults.
    void update(const platform::foundation::Value& value, const std::string& key);

    // Where the next page starts; nullptr before the first page.
    std::shared_ptr<InstaPagination> pagination;
    // The mirror read and the API request in flight; empty when idle.
    std::optional<platform::services::DatabaseQuery> queryRef;
    std::shared_ptr<platform::net::URLSessionTask> task;

private:
    InstagramManager() = default;
    static void complete(Completion completion, std::shared_ptr<InstaResponse> response,
                         std::optional<platform::foundation::Error> error);
    void mirrorAnswered(std::int64_t count, const platform::foundation::Value& value, bool exists,
                        Completion completion);
    void apiAnswered(std::optional<platform::foundation::Error> failure, int status, const std::string& body,
                     Completion completion);
};

} // namespace tintora
