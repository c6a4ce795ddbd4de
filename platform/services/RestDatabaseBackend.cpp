/*
 * Reads a JSON database over HTTP GET by turning database paths into URLs. The constructor checks
 * the server address once and remembers the verdict; both kinds of read then build a URL and go
 * through get, which refuses if the address was bad. A key range is sent as query parameters and
 * applied again to the answer. Failures of every kind reach the caller as a result with ok false
 * and a message.
 */
#include "platform/services/RestDatabaseBackend.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/services/DatabasePath.h"

namespace platform::services {

using namespace platform::foundation;

RestDatabaseBackend::RestDatabaseBackend(std::string baseURL, net::HttpGetFunction get)
    : m_get(get ? std::move(get) : net::HttpGetClient::shared().function()) {
    // Trailing slashes go because urlForPath adds its own; "host//" and "host" give the same URLs.
    while (!baseURL.empty() && baseURL.back() == '/')
        baseURL.pop_back();
    std::string error;
    m_valid = isAcceptableServerURL(baseURL, &error);
    if (!m_valid) log::error("RealtimeDatabase: " + error + "; reads will fail");
    m_base = std::move(baseURL);
}

// The first problem found is the one reported, and `error` is written only on refusal. A query or
// fragment is refused because paths are appended to the end of the address.
bool RestDatabaseBackend::isAcceptableServerURL(const std::string& text, std::string* error) {
    auto url = URL::parse(text);
    const char* problem = nullptr;
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty())
        problem = "the database server address is not an http(s) URL";
    else if (url->scheme() == "http" && !url->hasLoopbackHost())
        problem = "the database server must be reached over https (plain http only on a loopback address "
                  "such as 127.0.0.1)";
    else if (url->query() || url->fragment())
        problem = "the database server address may not hold a query or fragment";
    if (problem && error) *error = problem;
    return problem == nullptr;
}

std::string RestDatabaseBackend::urlForPath(const std::string& path) const {
    std::string url = m_base + "/";
    bool first = true;
    for (const auto& key : DatabasePath::segments(path)) {
        if (!first) url += '/';
        first = false;
        // Keys are encoded one by one so that the slashes between them stay separators: "users/a
        // b" becomes "/users/a%20b.json" after the base. A path without segments gives "/.json".
        url += URL::percentEncode(key, URL::Part::PathSegment);
    }
    return url + ".json";
}

std::string RestDatabaseBackend::urlForKeyRange(const std::string& path,
                                                const DatabaseKeyRange& range) const {
    auto parameter = [](const std::string& name, const std::string& key) {
        // Keys are sent as JSON strings, quotes included, so a start of b becomes
        // &startAt=%22b%22.
        return "&" + name + "=" + URL::percentEncode(Json::serialize(Value(key)), URL::Part::QueryItem);
    };
    // orderBy comes first and carries the question mark; the optional bounds each begin with an
    // ampersand. A range with neither bound sends orderBy alone.
    std::string url = urlForPath(path) +
                      "?orderBy=" + URL::percentEncode(Json::serialize(Value("$key")), URL::Part::QueryItem);
    if (range.start) url += parameter("startAt", *range.start);
    if (range.end) url += parameter("endAt", *range.end);
    return url;
}

void RestDatabaseBackend::read(const std::string& path, std::function<void(DatabaseBackendResult)> done) {
    get(urlForPath(path), std::move(done));
}

void RestDatabaseBackend::readKeyRange(const std::string& path, const DatabaseKeyRange& range,
                                       std::function<void(DatabaseBackendResult)> done) {
    get(urlForKeyRange(path, range), [range, done = std::move(done)](DatabaseBackendResult result) {
        // Selecting again here makes the result follow range.select even if the server ignores the
        // parameters or returns more.
        if (result.ok) result.value = range.select(result.value);
        done(std::move(result));
    });
}

void RestDatabaseBackend::get(const std::string& url, std::function<void(DatabaseBackendResult)> done) {
    if (!m_valid) {
        // This failure is delivered inside the call, before read returns, so callers must be ready
        // for `done` to run at once.
        done({false, {}, "the database server address cannot be used"});
        return;
    }
    // The callback captures `done` but not the backend, so an answer may arrive after the backend
    // is destroyed.
    m_get(url, [done](net::HttpResponse response) {
        // A transport error is checked before the status, so its message is the one passed on.
        if (!response.error.empty()) {
            done({false, {}, response.error});
            return;
        }
        // Anything outside 200 to 299 fails, including a redirect status such as 301 that the
        // getter hands back.
        if (response.status < 200 || response.status >= 300) {
            done({false, {}, "the server answered " + std::to_string(response.status)});
            return;
        }
        std::string error;
        auto value = Json::parse(response.body, &error);
        if (!value) {
            done({false, {}, "the server's answer is not JSON: " + error});
            return;
        }
        done({true, std::move(*value), {}});
    });
}

std::string RestDatabaseBackend::description() const {
    auto url = URL::parse(m_base);
    // Shows the host without scheme, port or path. "(invalid)" appears only when the address does
    // not parse; one refused for another reason still shows its host.
    return "server " + (url ? url->host() : std::string("(invalid)"));
}

} // namespace platform::services
