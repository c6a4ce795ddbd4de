#pragma once
// A realtime database reached over HTTP: a read of "a/b" is GET <base>/a/b.json, whose
// body is the node as JSON ("null" when it does not exist). The transport is a function,
// so another transport can be wired in; by default the network module's shared GET client
// answers (http and https).

#include "platform/net/HttpGetClient.h"
#include "platform/services/DatabaseBackend.h"

#include <string>

namespace platform::services {

class RestDatabaseBackend : public DatabaseBackend {
public:
    // `baseURL` must pass isAcceptableServerURL; anything else makes every read fail.
    explicit RestDatabaseBackend(std::string baseURL, net::HttpGetFunction get = {});

    // Whether `url` may name a database server: https, or plain http on a loopback address
    // (the local test servers) only, since the snapshot holds keys that must not cross a
    // network in clear text; no query or fragment. False with a sentence for the user.
    static bool isAcceptableServerURL(const std::string& url, std::string* error = nullptr);

    void read(const std::string& path, std::function<void(DatabaseBackendResult)> done) override;
    // GET <base>/<path>.json?orderBy="$key"&startAt="<start>"&endAt="<end>" (each value a
    // JSON text, percent-encoded): the server sends the range alone. Its answer is taken
    // through the range again, so a server that ignores the parameters still gives the
    // range, in the range's shape.
    void readKeyRange(const std::string& path, const DatabaseKeyRange& range,
                      std::function<void(DatabaseBackendResult)> done) override;
    std::string description() const override;

    // The URL read for `path`.
    std::string urlForPath(const std::string& path) const;
    std::string urlForKeyRange(const std::string& path, const DatabaseKeyRange& range) const;
    bool isValid() const { return m_valid; }

private:
    void get(const std::string& url, std::function<void(DatabaseBackendResult)> done);
    std::string m_base; // without trailing "/"
    bool m_valid = false;
    net::HttpGetFunction m_get;
};

} // namespace platform::services
