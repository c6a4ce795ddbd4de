#pragma once
// What the server answered: status, headers in arrival order (names compared without
// case) and, for data and upload tasks, the body.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

class HTTPResponse {
public:
    int statusCode = 0;
    std::string url; // the URL that answered (after redirects)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name, compared without case.
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
    // Content-Length when the server sent one, else -1.
    std::int64_t expectedContentLength() const;
    // The media type of Content-Type, lower case, without parameters ("" when absent).
    std::string mimeType() const;
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

} // namespace platform::net
