#include "platform/net/HTTPResponse.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform::net {

namespace {
bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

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
    if (ec != std::errc() || end != text->data() + text->size() || value < 0) return -1;
    return value;
}

std::string HTTPResponse::mimeType() const {
    auto text = valueForHTTPHeaderField("Content-Type");
    if (!text) return {};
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
