#pragma once
// The store's app lookup service ("lookup?id=...", "search?term=..."): a JSON object whose
// "results" array lists the artist and the apps. With no lookup address configured (the
// build setting StoreLookupBaseURL empty, the default) the packaged answer
// resources/MoreApps/lookup.json answers, narrowed to the asked store identifiers when it
// lists them. With an address, a GET (20 s without progress fails it) whose answer is kept
// in Library/Caches/StoreLookup for an hour and reused until then. Answers arrive on the
// main queue; a transport failure, an error status and a body that is not such an object
// all come back as an error.

#include "platform/foundation/Value.h"
#include "platform/net/HttpGetClient.h"
#include "platform/services/ServiceError.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::services {

class StoreLookup {
public:
    static constexpr const char* kErrorDomain = "StoreLookup";
    static constexpr double kTimeout = 20;
    static constexpr double kCacheLifetime = 3600;
    static constexpr const char* kPackagedFolder = "MoreApps";
    static constexpr const char* kPackagedFile = "lookup.json";

    using Completion =
        std::function<void(std::optional<foundation::Array> results, std::optional<ServiceError> error)>;

    static StoreLookup& shared();

    // `pathAndQuery` is put after the base address as it is ("lookup?id=1&entity=software").
    void lookup(const std::string& pathAndQuery, Completion completion);
    // The configured base address ("" = the packaged answer).
    static std::string baseURL();
    // The results of a lookup body; nullopt with `error` when it is not the store's format.
    static std::optional<foundation::Array> parseResults(const std::string& body,
                                                         std::string* error = nullptr);

    // Tests: another transport (nullptr: the process's client with the 20 s limit).
    void setHttpGet(net::HttpGetFunction get);
    int networkRequestCount() const { return m_requests; }
    void clearCache();

private:
    StoreLookup() = default;
    void answerFromPackage(const std::string& pathAndQuery, Completion completion);
    std::optional<std::string> cachedBody(const std::string& url) const;
    void storeBody(const std::string& url, const std::string& body) const;

    net::HttpGetFunction m_get;
    int m_requests = 0;
};

} // namespace platform::services
