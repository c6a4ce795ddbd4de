#pragma once
// One HTTP request: URL, method, headers, body and an optional time limit of its own.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

struct URLRequest {
    std::string url;
    std::string httpMethod = "GET";
    std::vector<std::pair<std::string, std::string>> headers; // sent after the session's headers
    std::string httpBody;                                     // sent when not empty (data tasks)
    // Seconds without progress after which the request fails with TimedOut; 0 uses the
    // session's timeoutIntervalForRequest.
    double timeoutInterval = 0;
    // The most bytes of the answer's body this request takes, when fewer than the session's
    // maxResponseBodyBytes; 0 uses the session's (a request can lower the cap, never raise it).
    std::size_t maxResponseBodyBytes = 0;

    URLRequest() = default;
    explicit URLRequest(std::string u) : url(std::move(u)) {}
    URLRequest& setValue(const std::string& value, const std::string& field) {
        headers.emplace_back(field, value);
        return *this;
    }
};

} // namespace platform::net
