/*
 * Finds store records for a query and hands them to a completion queued on the main queue. With no
 * base address the packaged file answers; otherwise the address is checked, then the disk cache is
 * tried, then the network. Packaged, cached and downloaded bodies all go through parseResults(),
 * so they share one format check. A downloaded body is cached only once it has parsed, and the
 * next lookup of the same full URL can reuse it.
 */
#include "platform/services/StoreLookup.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/WallClock.h"
#include "platform/net/Digest.h"
#include "platform/services/BuildSettings.h"

#include <fstream>
#include <set>
#include <sstream>

namespace platform::services {

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Codes for the error handed to the completion. kLookupMalformed also covers a packaged file that
// cannot be read; cache failures have no code because they do not fail a lookup.
enum StoreLookupErrorCode {
    kLookupTransport = 1,
    kLookupStatus = 2,
    kLookupMalformed = 3,
    kLookupNotSecure = 4
};

ServiceError lookupError(int code, const std::string& message) {
    return ServiceError{StoreLookup::kErrorDomain, code, message};
}

fs::path lookupCacheFolder() {
    return foundation::Sandbox::caches() / "StoreLookup";
}

// The hash gives a file name of fixed length without the URL's slashes and question marks. The URL
// cannot be recovered from it, which is why the entry stores the URL as well.
fs::path lookupCacheFile(const std::string& url) {
    return lookupCacheFolder() / (net::Digest::sha256Hex(url) + ".json");
}

// The store identifiers a "lookup?id=1,2" path asks for.
std::set<std::string> askedIdentifiers(const std::string& pathAndQuery) {
    // For "lookup?id=12,,34&entity=software" the result is {"12", "34"}. A path without "?" or
    // without an id item gives an empty set, which leads to an answer that is not narrowed.
    std::set<std::string> ids;
    auto q = pathAndQuery.find('?');
    if (q == std::string::npos) return ids;
    std::stringstream query(pathAndQuery.substr(q + 1));
    for (std::string item; std::getline(query, item, '&');) {
        // rfind() with position 0 tests the prefix alone, so an item such as "appid=5" is skipped.
        if (item.rfind("id=", 0) != 0) continue;
        std::stringstream list(item.substr(3));
        // Empty pieces are dropped, so a record whose trackId gives empty text cannot match.
        for (std::string id; std::getline(list, id, ',');)
            if (!id.empty()) ids.insert(id);
    }
    return ids;
}

// Brings a record's identifier to the text form used in the query, so an integer trackId of 12
// matches "12".
std::string identifierText(const Value& v) {
    if (v.isInteger()) return std::to_string(v.toInt());
    return v.toString();
}

} // namespace

StoreLookup& StoreLookup::shared() {
    static StoreLookup instance;
    return instance;
}

std::string StoreLookup::baseURL() {
    return BuildSettings::shared().string(BuildSettings::kStoreLookupBaseURL);
}

void StoreLookup::setHttpGet(net::HttpGetFunction get) {
    m_get = std::move(get);
}

std::optional<Array> StoreLookup::parseResults(const std::string& body, std::string* error) {
    std::string parseError;
    auto root = foundation::Json::parse(body, &parseError);
    if (!root) {
        if (error) *error = "the answer is not JSON: " + parseError;
        return std::nullopt;
    }
    foundation::Dictionary* object = root->asDictionary();
    // The default iterator is just a placeholder for a root that is not an object; the next line
    // tests `object` first, so it is never compared or dereferenced.
    auto found = object ? object->find("results") : foundation::Dictionary::iterator();
    Array* results = object && found != object->end() ? found->second.asArray() : nullptr;
    if (!results) {
        if (error) *error = "the answer has no \"results\" list";
        return std::nullopt;
    }
    // Moved out of the parsed answer, not copied: a large answer is hundreds of records.
    return std::move(*results);
}

void StoreLookup::lookup(const std::string& pathAndQuery, Completion completion) {
    if (!completion) return;
    const std::string base = baseURL();
    if (base.empty()) {
        answerFromPackage(pathAndQuery, std::move(completion));
        return;
    }
    // Only a server reached over https (or this machine's): never a file, never clear text
    // across the network.
    if (std::string why;
        !BuildSettings::isAcceptableServerURL(BuildSettings::kStoreLookupBaseURL, base, &why)) {
        foundation::log::error("Store lookup: " + why);
        foundation::dispatch::main().async([completion = std::move(completion), why] {
            completion(std::nullopt, lookupError(kLookupNotSecure, why));
        });
        return;
    }
    const std::string url = base + pathAndQuery;
    // The key is the full URL, so the same query against another base address has its own entry. A
    // cached body that no longer parses is not an error: control falls through to the network.
    if (auto body = cachedBody(url)) {
        auto results = parseResults(*body);
        if (results) {
            foundation::dispatch::main().async(
                [completion = std::move(completion), results = std::move(*results)]() mutable {
                    completion(std::move(results), std::nullopt);
                });
            return;
        }
    }
    // Counts lookups that reach the transport; packaged answers, refused addresses and cache hits
    // return before this.
    ++m_requests;
    net::HttpGetFunction get = m_get;
    if (!get) {
        // Built once, on the first lookup that has no injected transport, and then shared by later
        // ones.
        static const net::HttpGetClient client = [] {
            auto config = net::URLSessionConfiguration::defaultConfiguration();
            config.timeoutIntervalForRequest = kTimeout;
            return net::HttpGetClient(config);
        }();
        get = client.function();
    }
    get(url, [this, url, completion = std::move(completion)](net::HttpResponse response) {
        std::optional<ServiceError> error;
        std::optional<Array> results;
        // The transport error is tested first, so its own text is reported rather than a status
        // code.
        if (!response.error.empty()) {
            error = lookupError(kLookupTransport, response.error);
        } else if (!response.ok()) {
            error =
                lookupError(kLookupStatus, "the lookup service answered " + std::to_string(response.status));
        } else {
            // The body is stored only when it parses, so an error status or a malformed answer is
            // never kept and the next lookup asks the server again.
            std::string why;
            results = parseResults(response.body, &why);
            if (!results)
                error = lookupError(kLookupMalformed, why);
            else
                storeBody(url, response.body);
        }
        if (error) foundation::log::info("Store lookup failed: " + error->description());
        // Answered on the main queue whatever queue the transport used.
        foundation::dispatch::main().async([completion, results = std::move(results), error]() mutable {
            completion(std::move(results), error);
        });
    });
}

void StoreLookup::answerFromPackage(const std::string& pathAndQuery, Completion completion) {
    const fs::path file = foundation::Bundle::main().resourcePath() / kPackagedFolder / kPackagedFile;
    std::string why;
    // An empty `results` after this step means the read or the parse failed, and `why` holds the
    // message from whichever it was.
    std::optional<Array> results;
    if (auto bytes = foundation::Sandbox::readFile(file, &why)) {
        results = parseResults(std::string(bytes->begin(), bytes->end()), &why);
    }
    std::optional<ServiceError> error;
    if (!results) {
        error = lookupError(kLookupMalformed, "the packaged lookup answer cannot be used: " + why);
    } else {
        // Narrowed to the asked apps when the answer lists any of them (a lookup of single
        // apps); a lookup of the artist answers everything.
        const std::set<std::string> ids = askedIdentifiers(pathAndQuery);
        // If the package lists 1, 2 and 3, asking for "1,2" gives two records, while asking for
        // "9" matches nothing and gives all three.
        Array narrowed;
        for (const Value& r : *results)
            if (ids.count(identifierText(r["trackId"]))) narrowed.push_back(r);
        if (!narrowed.empty()) results = std::move(narrowed);
    }
    foundation::dispatch::main().async([completion = std::move(completion), results = std::move(results),
                                        error]() mutable { completion(std::move(results), error); });
}

// Each failure here is a plain miss: an unreadable file, bad JSON, an expired entry or a different
// URL gives nullopt, and lookup() goes on to the network.
std::optional<std::string> StoreLookup::cachedBody(const std::string& url) const {
    auto bytes = foundation::Sandbox::readFile(lookupCacheFile(url));
    if (!bytes) return std::nullopt;
    auto entry = foundation::Json::parse(std::string(bytes->begin(), bytes->end()));
    if (!entry) return std::nullopt;
    const double savedAt = (*entry)["savedAt"].toDouble();
    // With savedAt 1000 and a lifetime of 3600, the entry serves at 4599 and is refused at 4600.
    const double age = foundation::WallClock::now().secondsSince1970 - savedAt;
    // An entry from the future (a clock set back) is not trusted either.
    if (age < 0 || age >= kCacheLifetime) return std::nullopt;
    if ((*entry)["url"].toString() != url) return std::nullopt;
    return (*entry)["body"].toString();
}

// Writes the three fields that cachedBody() reads back, so both must change together. A failed
// write is logged and nothing more, since the caller still gets the downloaded answer.
void StoreLookup::storeBody(const std::string& url, const std::string& body) const {
    Dictionary entry{{"url", Value(url)},
                     {"savedAt", Value(foundation::WallClock::now().secondsSince1970)},
                     {"body", Value(body)}};
    std::string error;
    if (!foundation::Sandbox::writeFileAtomically(lookupCacheFile(url),
                                                  foundation::Json::serialize(Value(entry)), &error))
        foundation::log::info("Store lookup answer not cached: " + error);
}

void StoreLookup::clearCache() {
    std::error_code ec;
    // The error_code overload reports a failure through `ec` instead of throwing. The request
    // count restarts too, while a transport set by setHttpGet() stays.
    fs::remove_all(lookupCacheFolder(), ec);
    m_requests = 0;
}

} // namespace platform::services
