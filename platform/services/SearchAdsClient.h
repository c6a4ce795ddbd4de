#pragma once
// Search-ads attribution. Whether the platform offers the request at all is a switch
// (respondsToRequest); the answer is a host or test setting, by default the "unavailable"
// error, since no attribution service exists here. Answers arrive on a background thread.

#include "platform/foundation/Value.h"
#include "platform/services/ServiceError.h"

#include <functional>
#include <mutex>
#include <optional>

namespace platform::services {

class SearchAdsClient {
public:
    static constexpr const char* kErrorDomain = "SearchAds";
    enum ErrorCode { kErrorUnknown = 0, kErrorTrackingNotAllowed = 1, kErrorUnavailable = 2 };

    using Completion = std::function<void(foundation::Dictionary details, std::optional<ServiceError> error)>;

    static SearchAdsClient& sharedClient();

    bool respondsToRequest() const;
    void requestAttributionDetails(Completion completion);

    // Host and test settings.
    void setRespondsToRequest(bool responds);
    void setAnswer(foundation::Dictionary details);
    void setAnswerError(ServiceError error);
    int requestCount() const;
    void reset();

private:
    mutable std::mutex m_mutex;
    bool m_responds = true;
    std::optional<foundation::Dictionary> m_details;
    ServiceError m_error{kErrorDomain, kErrorUnavailable, "Attribution details are not available."};
    int m_requests = 0;
};

} // namespace platform::services
