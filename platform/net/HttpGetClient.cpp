#include "platform/services/HttpGetClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/net/HttpGet.h"

#include <future>

namespace platform::services {

using namespace platform::foundation;

namespace {

// One session for the services' requests, made on first use and kept for the process's
// life (its answers may still be on their way when static objects go at exit).
const HttpGetFunction& sessionGet() {
    static const HttpGetFunction* get = [] {
        platform::net::URLSessionConfiguration config;
        config.timeoutIntervalForRequest = HttpGetClient::kReadTimeout;
        config.maxResponseBodyBytes = HttpGetClient::kMaxBodyBytes;
        return new HttpGetFunction(platform::net::HttpGet(std::move(config)));
    }();
    return *get;
}

std::optional<std::string> refused(const std::string& text) {
    auto url = URL::parse(text);
    if (!url || url->scheme().empty()) return "not a URL";
    if (url->isFileURL()) return std::nullopt;
    if (url->scheme() != "http" && url->scheme() != "https")
        return "the " + url->scheme() + " scheme is not supported";
    if (url->host().empty()) return "the URL has no host";
    return std::nullopt;
}

} // namespace

HttpResponse HttpGetClient::getNow(const std::string& url) {
    if (auto why = refused(url)) {
        HttpResponse out;
        out.error = *why;
        return out;
    }
    auto answer = std::make_shared<std::promise<HttpResponse>>();
    auto future = answer->get_future();
    sessionGet()(url, [answer](HttpResponse r) { answer->set_value(std::move(r)); });
    return future.get();
}

// The request waits on the global queue, so work that awaits the background queues (and
// tests that settle them) sees the answer arrive.
void HttpGetClient::get(const std::string& url, std::function<void(HttpResponse)> done) {
    dispatch::global().async([url, done = std::move(done)] {
        auto response = getNow(url);
        if (done) done(std::move(response));
    });
}

} // namespace platform::services
