/*
 * Converts between a parsed URL and a set of decoded parts that callers can edit. The constructor
 * splits a URL into parts, string() percent-encodes them back into text, and url() hands that text
 * to URL::parse, so a result has passed the same checks as parsed input. Query items keep their
 * order and duplicates.
 */
#include "platform/foundation/URLComponents.h"

namespace platform::foundation {

namespace {
// Falls back to the raw text when it does not decode, so a part is kept rather than lost.
std::string decoded(const std::string& raw) {
    return URL::percentDecode(raw).value_or(raw);
}
} // namespace

URLComponents::URLComponents(const URL& url) {
    scheme = url.m_scheme;
    if (url.m_hasAuthority) {
        host = url.host();
        if (!url.m_userInfo.empty()) {
            user = url.user();
            // The colon tells an empty password from none at all.
            if (url.m_userInfo.find(':') != std::string::npos) password = url.password();
        }
    }
    port = url.m_port;
    path = decoded(url.m_path);
    if (url.m_query) {
        std::vector<URLQueryItem> items;
        std::string_view q = *url.m_query;
        // Splits before decoding, so an encoded "&" or "=" stays inside its item. "a=1&b&c=x=y"
        // gives a:"1", b without a value and c:"x=y"; a trailing "&" adds no item.
        while (!q.empty()) {
            auto amp = q.find('&');
            std::string part(q.substr(0, amp));
            auto eq = part.find('=');
            URLQueryItem item;
            item.name = decoded(part.substr(0, eq));
            if (eq != std::string::npos) item.value = decoded(part.substr(eq + 1));
            items.push_back(std::move(item));
            if (amp == std::string_view::npos) break;
            q.remove_prefix(amp + 1);
        }
        queryItems = std::move(items);
    }
    if (url.m_fragment) fragment = decoded(*url.m_fragment);
}

std::optional<URLComponents> URLComponents::parse(std::string_view text) {
    auto url = URL::parse(text);
    if (!url) return std::nullopt;
    return URLComponents(*url);
}

std::string URLComponents::string() const {
    std::string out;
    if (!scheme.empty()) out += scheme + ":";
    if (host || user || port) {
        out += "//";
        if (user) {
            out += URL::percentEncode(*user, URL::Part::UserInfo);
            if (password) out += ":" + URL::percentEncode(*password, URL::Part::UserInfo);
            out += "@";
        }
        if (host) {
            // host() drops the brackets of an IPv6 literal; without them its colons would read as
            // a port separator.
            bool ipv6 = host->find(':') != std::string::npos;
            out += ipv6 ? "[" + *host + "]" : URL::percentEncode(*host, URL::Part::Host);
        }
        if (port) out += ":" + std::to_string(*port);
    }
    out += URL::percentEncode(path, URL::Part::Path);
    if (queryItems) {
        out += "?";
        bool first = true;
        for (const auto& item : *queryItems) {
            if (!first) out += "&";
            first = false;
            out += URL::percentEncode(item.name, URL::Part::QueryItem);
            if (item.value) out += "=" + URL::percentEncode(*item.value, URL::Part::QueryItem);
        }
    }
    if (fragment) out += "#" + URL::percentEncode(*fragment, URL::Part::Fragment);
    return out;
}

std::optional<URL> URLComponents::url() const {
    bool hasAuthority = host || user || port;
    // Host "a" with path "b" would run together as "//ab".
    if (hasAuthority && !path.empty() && path[0] != '/') return std::nullopt;
    // Without an authority, a path starting "//" would read back as one.
    if (!hasAuthority && path.rfind("//", 0) == 0) return std::nullopt;
    return URL::parse(string());
}

} // namespace platform::foundation
