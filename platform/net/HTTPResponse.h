#pragma once
// What the server answered: status, headers in arrival order (names compared without
// case) and, for data and upload tasks, the body.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

    // Reads one line of a response head as the server sent it (with its line end): a status
    // line starts a new head (after a redirect or an interim answer) and clears the headers,
    // a "Name: value" line adds a header (both trimmed), an empty line ends the head.
    // Anything else is ignored.
    enum class HeadLine { Status, Header, End, Ignored };
    HeadLine readHeadLine(std::string_view line);
};

} // namespace platform::net
