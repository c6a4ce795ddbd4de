/*
 * Builds up the headers of an HTTP answer line by line and interprets some of them on request.
 * readHeadLine fills the list that valueForHTTPHeaderField searches, and the length and media type
 * lookups go through that search. Nothing is cached, so a status line that clears the list also
 * changes their answers.
 */
#include "platform/net/HTTPResponse.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform::net {

namespace {
std::string trimmedHeadText(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

HTTPResponse::HeadLine HTTPResponse::readHeadLine(std::string_view line) {
    // Only the headers are reset here; statusCode, url and body stay untouched.
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();
        return HeadLine::Status;
    }
    if (line == "\r\n" || line == "\n") return HeadLine::End;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return HeadLine::Ignored;
    auto name = trimmedHeadText(line.substr(0, colon));
    if (name.empty()) return HeadLine::Ignored;
    headers.emplace_back(std::move(name), trimmedHeadText(line.substr(colon + 1)));
    return HeadLine::Header;
}

std::optional<std::string> HTTPResponse::valueForHTTPHeaderField(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (equalsNoCase(key, name)) return value;
    return std::nullopt;
}

std::int64_t HTTPResponse::expectedContentLength() const {
    auto text = valueForHTTPHeaderField("Content-Length");
    if (!text) return -1;
    std::int64_t value = -1;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a non-negative number: "12" gives 12, while "12abc", "-5" and a value
    // too large for std::int64_t give -1.
    if (ec != std::errc() || end != text->data() + text->size() || value < 0) return -1;
    return value;
}

std::string HTTPResponse::mimeType() const {
    auto text = valueForHTTPHeaderField("Content-Type");
    if (!text) return {};
    // "Text/HTML ; charset=utf-8" is cut to "Text/HTML " and ends as "text/html"; without a
    // semicolon find returns npos and the whole value is kept.
    std::string type = text->substr(0, text->find(';'));
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back())))
        type.pop_back();
    std::size_t start = 0;
    while (start < type.size() && std::isspace(static_cast<unsigned char>(type[start])))
        ++start;
    type = type.substr(start);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

} // namespace platform::net
