#pragma once
// URLs: parsing into scheme, user, password, host, port, path, query and fragment
// (RFC 3986 shapes), file URLs, path manipulation, percent encoding and the query-string
// reading the app's deep links and remote data rely on. Text that is not a URL (spaces,
// control characters, a malformed port or percent escape) does not parse.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class URL {
public:
    // The characters left as they are by percentEncode, per URL part.
    enum class Part { Path, PathSegment, Query, QueryItem, Fragment, UserInfo, Host };

    // nullopt when `text` is not a URL (absolute or relative reference).
    static std::optional<URL> parse(std::string_view text);
    // A file URL for an absolute path; relative paths are made absolute against the
    // current folder. Characters outside the path set are percent-encoded.
    static URL fileURLWithPath(const std::string& path);

    static std::string percentEncode(std::string_view text, Part part);
    // The form of `text` fit for a log: scheme, host, port and path; a query becomes "?…" and
    // the user, password and fragment are left out (they may carry tokens or user data).
    static std::string redactedForLog(std::string_view text);
    // nullopt when an escape is malformed or the decoded bytes are not UTF-8.
    static std::optional<std::string> percentDecode(std::string_view text);

    // Exactly the text the URL was parsed from (or built into).
    const std::string& absoluteString() const { return m_text; }
    // Lower-cased scheme, empty for a relative reference.
    const std::string& scheme() const { return m_scheme; }
    std::string host() const; // decoded, brackets of IPv6 literals removed
    std::optional<int> port() const { return m_port; }
    std::string user() const;
    std::string password() const;
    // The decoded path ("/a b" for "/a%20b"); file URLs give a file-system path.
    std::string path() const;
    const std::string& percentEncodedPath() const { return m_path; }
    // Raw (still encoded) query and fragment; nullopt when absent.
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }
    bool isFileURL() const { return m_scheme == "file"; }
    // Whether the host is this machine's loopback: "localhost", 127.0.0.0/8 or ::1.
    bool hasLoopbackHost() const;
    bool hasAuthority() const { return m_hasAuthority; }

    // The query as key/value pairs: pieces split on "&", each on "="; the value is the
    // second piece with "+" read as a space, then percent-decoded as UTF-8. Later keys
    // win; a piece whose value does not decode leaves its key out ("a=b=c" gives a:"b").
    std::map<std::string, std::string> queryParameters() const;

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    URL appendingPathComponent(const std::string& component) const;
    URL appendingPathExtension(const std::string& extension) const;
    URL deletingLastPathComponent() const;
    URL deletingPathExtension() const;

    bool operator==(const URL& other) const { return m_text == other.m_text; }

private:
    URL() = default;
    static std::string compose(const std::string& scheme, bool hasAuthority, const std::string& authority,
                               const std::string& path, const std::optional<std::string>& query,
                               const std::optional<std::string>& fragment);
    URL withPath(const std::string& encodedPath) const;

    std::string m_text;
    std::string m_scheme;
    bool m_hasAuthority = false;
    std::string m_authority; // raw
    std::string m_userInfo;  // raw
    std::string m_host;      // raw
    std::optional<int> m_port;
    std::string m_path; // raw
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;

    friend class URLComponents;
};

} // namespace platform::foundation
