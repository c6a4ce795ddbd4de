/*
 * Splits URL text into parts, reads them back decoded and builds changed copies. Text enters
 * through parse, which checks characters and escapes, then cuts off scheme, fragment, query and
 * authority, leaving the path. The parts stay percent-encoded in the object; the accessors decode
 * on request, so an escaped delimiter isn't mistaken for a real one. The path-editing methods work
 * on the encoded path and go through withPath, which rebuilds the full text from the parts without
 * parsing it again.
 */
#include "platform/foundation/URL.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace platform::foundation {

namespace {

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(unsigned char c) {
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' ||
           c == ',' || c == ';' || c == '=';
}

// Says which characters percentEncode leaves literal in a given part. QueryItem leaves out '&',
// '=' and '+' because queryParameters splits on the first two and reads '+' as a space, so a
// literal "a+b" must travel as "a%2Bb".
bool allowedIn(unsigned char c, URL::Part part) {
    if (isUnreserved(c)) return true;
    switch (part) {
    case URL::Part::Path:
        return isSubDelim(c) || c == ':' || c == '@' || c == '/';
    case URL::Part::PathSegment:
        return isSubDelim(c) || c == ':' || c == '@';
    case URL::Part::Query:
    case URL::Part::Fragment:
        return isSubDelim(c) || c == ':' || c == '@' || c == '/' || c == '?';
    case URL::Part::QueryItem:
        return (isSubDelim(c) && c != '&' && c != '=' && c != '+') || c == ':' || c == '@' || c == '/' ||
               c == '?';
    case URL::Part::UserInfo:
        return isSubDelim(c) || c == ':';
    case URL::Part::Host:
        return isSubDelim(c) || c == ':' || c == '[' || c == ']';
    }
    return false;
}

// Gives -1 for a character that is not a hex digit; callers test for a negative result.
int urlHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a lead byte, gathers its continuation bytes into cp, then checks the range. C3 A9 gives
// extra = 1 and cp = 3, then (3 << 6) | 0x29 = 0xE9, which is accepted. C0 80 gives cp = 0, below
// 0x80, and is refused as overlong.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last continuation byte, so this must come before the loop
        // that reads up to it.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Characters that may appear in URL text at all (escapes checked separately).
bool allowedInText(unsigned char c) {
    // Refuses control characters, space, DEL and bytes outside ASCII, so such characters have to
    // arrive percent-encoded.
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

} // namespace

// Expects plain text: '%' is in no allowed set, so text that is already encoded is encoded twice
// and "%20" becomes "%2520".
std::string URL::percentEncode(std::string_view text, Part part) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (allowedIn(c, part)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Gives nullopt for a cut-off or non-hex escape, or when the result is not UTF-8. UTF-8 is checked
// on the finished string because one character can be spread over several escapes, as in "%C3%A9".
// A '+' stays as it is.
std::optional<std::string> URL::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // i + 2 is the index of the second digit: for "%4", 0 + 2 >= 2, so the escape is
        // incomplete.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = urlHexValue(text[i + 1]), lo = urlHexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    if (!validUtf8(out)) return std::nullopt;
    return out;
}

// Relative references are accepted too: "a/b" yields just a path, and empty text a URL with empty
// parts. m_text keeps the input as written, while m_scheme is lowercased.
std::optional<URL> URL::parse(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!allowedInText(c)) return std::nullopt;
        // Checks the form of escapes, not the bytes they stand for. "%FF" passes here but fails in
        // percentDecode, which is why accessors such as path() fall back to the raw text.
        if (c == '%' &&
            (i + 2 >= text.size() || urlHexValue(text[i + 1]) < 0 || urlHexValue(text[i + 2]) < 0))
            return std::nullopt;
    }
    URL url;
    url.m_text = std::string(text);
    std::string_view rest = text;

    // scheme ":" — only when the text before the first ":" is a valid scheme name.
    auto colon = rest.find(':');
    // A colon after the first '/', '?' or '#' belongs to a later part: in "a/b:c" the slash comes
    // first, so there is no scheme and the whole text is the path.
    auto firstDelimiter = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 &&
        (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        std::string_view scheme = rest.substr(0, colon);
        bool valid = std::isalpha(static_cast<unsigned char>(scheme[0]));
        for (char c : scheme)
            valid =
                valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        if (!valid) return std::nullopt;
        for (char c : scheme)
            url.m_scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        rest.remove_prefix(colon + 1);
    }

    // The fragment is cut off before the query is looked for, since a fragment may contain '?':
    // "p#a?b" has the fragment "a?b" and no query.
    auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos) return std::nullopt;
        url.m_fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    auto question = rest.find('?');
    if (question != std::string_view::npos) {
        // "p?" stores an empty query, which differs from no query at all; compose then writes the
        // '?' back.
        url.m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        url.m_hasAuthority = true;
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        url.m_authority = std::string(authority);
        auto at = authority.rfind('@');
        if (at != std::string_view::npos) {
            url.m_userInfo = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::string_view hostPort = authority;
        std::string_view portText;
        bool hasPort = false;
        // A bracketed host contains colons of its own, so the port is looked for after the ']'.
        // m_host keeps the brackets; host() removes them.
        if (!hostPort.empty() && hostPort[0] == '[') {
            auto close = hostPort.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            url.m_host = std::string(hostPort.substr(0, close + 1));
            std::string_view after = hostPort.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return std::nullopt;
                portText = after.substr(1);
                hasPort = true;
            }
        } else {
            auto portColon = hostPort.rfind(':');
            if (portColon != std::string_view::npos) {
                portText = hostPort.substr(portColon + 1);
                hostPort = hostPort.substr(0, portColon);
                hasPort = true;
            }
            if (hostPort.find_first_of("[]@") != std::string_view::npos) return std::nullopt;
            url.m_host = std::string(hostPort);
        }
        // An empty port, as in "h:", is accepted and leaves m_port unset, while m_authority keeps
        // the colon.
        if (hasPort && !portText.empty()) {
            // At most five digits keeps the sum below at 99999 or less, so it can't overflow
            // before the range check.
            if (portText.size() > 5) return std::nullopt;
            int port = 0;
            for (char c : portText) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return std::nullopt;
            url.m_port = port;
        }
    }
    if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    url.m_path = std::string(rest);
    return url;
}

URL URL::fileURLWithPath(const std::string& path) {
    std::filesystem::path p(path.empty() ? "." : path);
    std::error_code ec;
    if (!p.is_absolute()) p = std::filesystem::absolute(p, ec);
    std::string encoded = percentEncode(p.lexically_normal().string(), Part::Path);
    // The result is dereferenced unchecked, which relies on parse accepting what percentEncode
    // leaves literal for Part::Path. A character added to that set must pass parse as well.
    return *parse("file://" + encoded);
}

std::string URL::compose(const std::string& scheme, bool hasAuthority, const std::string& authority,
                         const std::string& path, const std::optional<std::string>& query,
                         const std::optional<std::string>& fragment) {
    std::string out;
    if (!scheme.empty()) out += scheme + ":";
    if (hasAuthority) out += "//" + authority;
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

// Compares the text of the host without resolving names. host() has already removed the brackets,
// so "[::1]" matches "::1".
bool URL::hasLoopbackHost() const {
    std::string h = host();
    std::transform(h.begin(), h.end(), h.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (h == "localhost" || h == "::1") return true;
    // 127.a.b.c with decimal parts only.
    if (h.rfind("127.", 0) != 0) return false;
    int parts = 0;
    // The bound includes h.size() so that a trailing dot yields an empty last part: in "127.0.0."
    // the scan reaches at = 8, the size, and the host is refused.
    for (std::size_t at = 0; at <= h.size();) {
        auto dot = h.find('.', at);
        auto part = h.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        // The order matters: std::stoi runs only on one to three digits, so it can't throw.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    return parts == 4;
}

std::string URL::redactedForLog(std::string_view text) {
    auto url = parse(text);
    if (!url || url->m_scheme.empty()) return "(not a URL)";
    std::string shown = url->m_scheme + ":";
    if (url->m_hasAuthority) {
        shown += "//" + url->m_host;
        if (url->m_port) shown += ":" + std::to_string(*url->m_port);
    }
    shown += url->m_path;
    if (url->m_query) shown += "?\u2026";
    return shown;
}

std::string URL::host() const {
    std::string h = m_host;
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') return h.substr(1, h.size() - 2);
    return percentDecode(h).value_or(h);
}

// Splits at the first colon before decoding, so "a%3Ab:c" gives the user "a:b" and the password
// "c".
std::string URL::user() const {
    std::string u = m_userInfo.substr(0, m_userInfo.find(':'));
    return percentDecode(u).value_or(u);
}

// Empty both when there is no colon and when nothing follows it.
std::string URL::password() const {
    auto colon = m_userInfo.find(':');
    if (colon == std::string::npos) return {};
    std::string p = m_userInfo.substr(colon + 1);
    return percentDecode(p).value_or(p);
}

// Drops one trailing slash but keeps a lone "/". A decoded "%2F" looks like a separator here, so
// the editing methods start from m_path instead.
std::string URL::path() const {
    std::string p = percentDecode(m_path).value_or(m_path);
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Keys stay as written; values are decoded. The last part for a key decides: "a=1&a=x+y" gives "x
// y", while "a=1&a" leaves a absent.
std::map<std::string, std::string> URL::queryParameters() const {
    std::map<std::string, std::string> out;
    if (!m_query) return out;
    std::string_view q = *m_query;
    while (true) {
        auto amp = q.find('&');
        std::string_view part = q.substr(0, amp);
        if (!part.empty()) {
            auto eq = part.find('=');
            std::string key(part.substr(0, eq));
            std::optional<std::string> value;
            if (eq != std::string_view::npos) {
                std::string_view second = part.substr(eq + 1);
                // The value stops at a second '=', so "k=a=b" gives "a".
                second = second.substr(0, second.find('='));
                std::string plus(second);
                // Must come before decoding, or a plus sent as "%2B" would turn into a space too.
                for (auto& c : plus)
                    if (c == '+') c = ' ';
                value = percentDecode(plus);
            }
            // A part without a value, like one whose value does not decode, leaves the key absent.
            if (value)
                out[key] = std::move(*value);
            else
                out.erase(key);
        }
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
    return out;
}

// Works on path(), so "/a/b/" gives "b".
std::string URL::lastPathComponent() const {
    std::string p = path();
    if (p == "/") return p;
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    auto dot = last.rfind('.');
    // A leading dot marks no extension (".profile"), nor does a trailing one ("a.").
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return {};
    return last.substr(dot + 1);
}

// The path must already be encoded, as it is not checked here. m_path and m_text change together
// so that the text keeps matching the parts; query and fragment are kept.
URL URL::withPath(const std::string& encodedPath) const {
    URL u = *this;
    u.m_path = encodedPath;
    u.m_text = compose(m_scheme, m_hasAuthority, m_authority, encodedPath, m_query, m_fragment);
    return u;
}

// Joins with one slash: "/a/" plus "/b c" gives "/a/b%20c". Slashes inside the component are kept,
// so "b/c" adds two levels.
URL URL::appendingPathComponent(const std::string& component) const {
    std::string p = m_path;
    if (p.empty() || p.back() != '/') p += '/';
    std::string c = component;
    while (!c.empty() && c.front() == '/')
        c.erase(c.begin());
    return withPath(p + percentEncode(c, Part::Path));
}

// Trailing slashes go first so that the extension lands on the name: "/a/b/" plus "txt" gives
// "/a/b.txt". A '/' in the extension is escaped.
URL URL::appendingPathExtension(const std::string& extension) const {
    std::string p = m_path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return withPath(p + "." + percentEncode(extension, Part::PathSegment));
}

// The result keeps its closing slash: "/a/b" gives "/a/", then "/". A path without a slash becomes
// empty.
URL URL::deletingLastPathComponent() const {
    std::string p = m_path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return withPath("");
    return withPath(p.substr(0, slash + 1));
}

URL URL::deletingPathExtension() const {
    std::string p = m_path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    auto slash = p.rfind('/');
    auto dot = p.rfind('.');
    // The dot must lie beyond the first character of the last component. In "/a/.profile" slash is
    // 2 and dot is 3, so the URL is returned unchanged; so is "/a.b/c", whose dot belongs to a
    // directory.
    if (dot == std::string::npos || (slash != std::string::npos && dot <= slash + 1)) return *this;
    return withPath(p.substr(0, dot));
}

} // namespace platform::foundation
