/*
 * Answers attribution requests from configured values. The setters store details or an error under
 * one mutex; a request counts itself, copies both under that lock and delivers the copy from the
 * global queue. Details win over the error when they are present.
 */
#include "platform/services/SearchAdsClient.h"

#include "platform/foundation/Dispatch.h"

namespace platform::services {

using namespace platform::foundation;

SearchAdsClient& SearchAdsClient::sharedClient() {
    static SearchAdsClient client;
    return client;
}

bool SearchAdsClient::respondsToRequest() const {
    std::lock_guard lock(m_mutex);
    return m_responds;
}

void SearchAdsClient::requestAttributionDetails(Completion completion) {
    std::optional<Dictionary> details;
    ServiceError error;
    {
        std::lock_guard lock(m_mutex);
        ++m_requests;
        details = m_details;
        error = m_error;
    }
    // The answer is captured by value, so a setter or reset() called after the request does not
    // change it, and the completion runs without the client's mutex held.
    dispatch::global().async([completion = std::move(completion), details, error] {
        if (!completion) return;
        if (details)
            completion(*details, std::nullopt);
        else
            completion({}, error);
    });
}

void SearchAdsClient::setRespondsToRequest(bool responds) {
    std::lock_guard lock(m_mutex);
    m_responds = responds;
}

void SearchAdsClient::setAnswer(Dictionary details) {
    std::lock_guard lock(m_mutex);
    m_details = std::move(details);
}

// Clearing the details lets the error through, because a request prefers details.
void SearchAdsClient::setAnswerError(ServiceError error) {
    std::lock_guard lock(m_mutex);
    m_details.reset();
    m_error = std::move(error);
}

int SearchAdsClient::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void SearchAdsClient::reset() {
    std::lock_guard lock(m_mutex);
    m_responds = true;
    m_details.reset();
    m_error = ServiceError{kErrorDomain, kErrorUnavailable, "Attribution details are not available."};
    m_requests = 0;
}

} // namespace platform::services
