#pragma once
// The one HTTP operation the services need of the network: GET a URL and hand back the
// status and body. Services take it as a function (HttpGetFunction) so the app can wire
// another transport in; the default goes through the network module's session (http and
// https, certificates verified) and reads file:// URLs directly; other schemes get a
// clear error. Answers arrive on a background thread.

#include <functional>
#include <string>

namespace platform::services {

struct HttpResponse {
    int status = 0; // 0 when no answer was received
    std::string body;
    std::string error; // empty when a response arrived (whatever its status)
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

using HttpGetFunction = std::function<void(const std::string& url, std::function<void(HttpResponse)> done)>;

class HttpGetClient {
public:
    static constexpr double kReadTimeout = 30;
    static constexpr std::size_t kMaxBodyBytes = 64u << 20;

    // Runs the request on the global queue.
    static void get(const std::string& url, std::function<void(HttpResponse)> done);
    // The same, blocking the calling thread.
    static HttpResponse getNow(const std::string& url);
    static HttpGetFunction function() { return &HttpGetClient::get; }
};

} // namespace platform::services
