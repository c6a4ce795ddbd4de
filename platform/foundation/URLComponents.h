#pragma once
// Builds URLs part by part. Parts are held decoded and encoded when the URL is made;
// query item names and values also encode "&", "=", "+" and "#", so any text survives
// URL::queryParameters unchanged.

#include "platform/foundation/URL.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

class URLComponents {
public:
    URLComponents() = default;
    explicit URLComponents(const URL& url);
    // nullopt when `text` is not a URL.
    static std::optional<URLComponents> parse(std::string_view text);

    std::string scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
    // nullopt: no "?" at all; an empty list: a "?" with nothing after it.
    std::optional<std::vector<URLQueryItem>> queryItems;
    std::optional<std::string> fragment;

    std::string string() const;
    // nullopt when the parts cannot form a URL (a path not starting with "/" after a host).
    std::optional<URL> url() const;
};

} // namespace platform::foundation
