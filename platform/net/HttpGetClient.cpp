#include "platform/net/HttpGetClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLSession.h"

#include <algorithm>
#include <optional>

namespace platform::net {

namespace dispatch = platform::foundation::dispatch;
using platform::foundation::Sandbox;
using platform::foundation::URL;

// The session's answers arrive on a serial queue of its own, which only passes them on to
// the asking queue. The session goes first so its last completions still find the queue.
struct HttpGetClient::Session {
    std::shared_ptr<dispatch::Queue> queue;
    std::unique_ptr<URLSession> session;
    ~Session() { session.reset(); }

    void get(const std::string& text, std::function<void(HttpResponse)> done);
};

namespace {

std::optional<std::string> httpGetRefusal(const std::optional<URL>& url) {
    if (!url || url->scheme().empty()) return "not a URL";
    if (url->isFileURL()) return std::nullopt;
    if (url->scheme() != "http" && url->scheme() != "https")
        return "the " + url->scheme() + " scheme is not supported";
    if (url->host().empty()) return "the URL has no host";
    return std::nullopt;
}

HttpResponse httpGetReadFile(const URL& url) {
    HttpResponse out;
    std::string error;
    auto data = Sandbox::readFile(url.path(), &error);
    if (!data) {
        out.status = 404;
        out.error = error.empty() ? "cannot read the file" : error;
        return out;
    }
    out.status = 200;
    out.body.assign(data->begin(), data->end());
    return out;
}

} // namespace

void HttpGetClient::Session::get(const std::string& text, std::function<void(HttpResponse)> done) {
    auto caller = dispatch::QueueRef::current();
    auto deliver = [caller, done = std::move(done)](HttpResponse response) {
        caller.async([done, response = std::move(response)]() mutable {
            if (done) done(std::move(response));
        });
    };
    auto url = URL::parse(text);
    if (auto why = httpGetRefusal(url)) {
        HttpResponse refused;
        refused.error = *why;
        deliver(std::move(refused));
        return;
    }
    if (url->isFileURL()) {
        dispatch::global().async([url = *url, deliver] { deliver(httpGetReadFile(url)); });
        return;
    }
    // The transfer runs on the session's own thread; the session counts it as network
    // activity until its answer is on the session's queue, which settle() then drains.
    auto task = session->dataTask(URLRequest(text), [deliver](std::optional<HTTPResponse> response,
                                                              std::optional<NetError> error) mutable {
        HttpResponse out;
        if (error) {
            out.error = error->description();
        } else if (response) {
            out.status = response->statusCode;
            out.body = std::move(response->body);
        } else {
            out.error = "no answer";
        }
        deliver(std::move(out));
    });
    task->resume();
}

HttpGetClient::HttpGetClient(URLSessionConfiguration configuration) : m_session(std::make_shared<Session>()) {
    configuration.maxResponseBodyBytes = std::min(configuration.maxResponseBodyBytes, kMaxBodyBytes);
    m_session->queue = dispatch::makeSerial("HttpGetQueue");
    m_session->session = std::make_unique<URLSession>(std::move(configuration), m_session->queue.get());
}

HttpGetClient& HttpGetClient::shared() {
    // Never torn down: answers may still be on their way when static objects go at exit.
    static HttpGetClient* client = [] {
        URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = kReadTimeout;
        return new HttpGetClient(std::move(configuration));
    }();
    return *client;
}

void HttpGetClient::get(const std::string& url, std::function<void(HttpResponse)> done) const {
    m_session->get(url, std::move(done));
}

HttpGetFunction HttpGetClient::function() const {
    return [session = m_session](const std::string& url, std::function<void(HttpResponse)> done) {
        session->get(url, std::move(done));
    };
}

} // namespace platform::net
