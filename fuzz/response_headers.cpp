// The heads of server answers as the network module reads them, line by line (status
// lines, headers, the blank line, interim answers and redirects in one stream), and what
// the app takes from them: the length, the media type, the validator a resumed download
// keeps and the redirect target it checks and logs.

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/URL.h"
#include "platform/net/HTTPResponse.h"

#include <cctype>

using platform::foundation::URL;
using platform::net::HTTPResponse;

namespace {

void responseHeadersInspect(const HTTPResponse& response) {
    for (const auto& [name, value] : response.headers) {
        fuzzing::require(!name.empty(), "a header has a name");
        fuzzing::require(name.find(':') == std::string::npos, "a header name holds no colon");
        // HTTP's optional white space is spaces and tabs (line ends are the reader's); any
        // other control byte is the server's and stays.
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        for (const std::string* text : {&name, &value})
            if (!text->empty())
                fuzzing::require(!blank(text->front()) && !blank(text->back()),
                                 "header names and values are trimmed");
    }
    fuzzing::require(response.expectedContentLength() >= -1, "a length is -1 or a size");
    auto type = response.mimeType();
    fuzzing::require(type.find(';') == std::string::npos, "the media type has no parameters");
    for (char c : type)
        fuzzing::require(!std::isupper(static_cast<unsigned char>(c)), "the media type is lower case");
    response.valueForHTTPHeaderField("ETag");
    response.valueForHTTPHeaderField("Last-Modified");
    if (auto location = response.valueForHTTPHeaderField("Location")) {
        if (auto url = URL::parse(*location)) {
            url->hasLoopbackHost();
            auto shown = URL::redactedForLog(*location);
            if (url->query() && !url->scheme().empty())
                fuzzing::require(shown.size() >= 4 && shown.compare(shown.size() - 4, 4, "?\u2026") == 0,
                                 "a logged URL hides its query");
        }
    }
}

} // namespace

TINTORA_FUZZ_TARGET(response_headers) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    HTTPResponse response;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        if (response.readHeadLine(line) == HTTPResponse::HeadLine::End) responseHeadersInspect(response);
    }
    responseHeadersInspect(response);
    return 0;
}
