#pragma once
// The one HTTP operation the services need of the network: GET a URL and hand back the
// status and body. http and https go through a URLSession (certificates verified, the
// configured client certificate for its host only), file:// URLs are read from disk on
// the pool, other schemes get a clear error.
//
// A GET never waits: it returns at once, and the answer is delivered on the queue that
// asked (the main queue from the main thread, the same pool or serial queue from a task of
// one). So any number of requests may be in flight from pool tasks without tying up a
// pool thread each. Until an answer is delivered, the request counts as network activity
// (dispatch::settle waits for it).

#include "platform/net/URLSessionConfiguration.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform::net {

struct HttpResponse {
    int status = 0; // 0 when no answer was received
    std::string body;
    std::string error; // empty when a response arrived (whatever its status)
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

// What the services take, so the app can wire another transport in: `done` is called once,
// on the calling queue.
using HttpGetFunction = std::function<void(const std::string& url, std::function<void(HttpResponse)> done)>;

class HttpGetClient {
public:
    static constexpr double kReadTimeout = 30;
    static constexpr std::size_t kMaxBodyBytes = 64u << 20;

    // Bodies are capped at kMaxBodyBytes whatever the configuration allows.
    explicit HttpGetClient(
        URLSessionConfiguration configuration = URLSessionConfiguration::defaultConfiguration());

    // The process-wide client the services use unless given another (read timeout
    // kReadTimeout); made on first use and kept for the process's life.
    static HttpGetClient& shared();

    void get(const std::string& url, std::function<void(HttpResponse)> done) const;
    // This client's GET as a function; it shares the client's session and keeps it alive.
    HttpGetFunction function() const;

private:
    struct Session;
    std::shared_ptr<Session> m_session;
};

} // namespace platform::net
