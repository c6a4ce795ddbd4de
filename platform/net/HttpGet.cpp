/*
 * Wraps a URLSession in a plain callable that fetches a URL and reports status, body or error to a
 * callback. File URLs are read on the global queue; everything else, including text that does not
 * parse, becomes a session data task whose completion converts HTTPResponse or NetError into an
 * HttpResponse. Copies of the callable share one holder, which keeps queue and session alive
 * together.
 */
#include "platform/net/HttpGet.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLSession.h"

#include <algorithm>

namespace platform::net {

using namespace platform::foundation;
using platform::services::HttpResponse;

namespace {
// Answers are delivered on a serial queue of the holder's own; the session goes first so
// its last completions still find the queue.
struct SessionHolder {
    std::shared_ptr<dispatch::Queue> queue;
    std::unique_ptr<URLSession> session;
    ~SessionHolder() { session.reset(); }
};

HttpResponse readFile(const URL& url) {
    HttpResponse out;
    std::string error;
    auto data = Sandbox::readFile(url.path(), &error);
    if (!data) {
        // Every read failure is reported as 404, whatever its cause.
        out.status = 404;
        out.error = error.empty() ? "cannot read the file" : error;
        return out;
    }
    out.status = 200;
    out.body.assign(data->begin(), data->end());
    return out;
}
} // namespace

platform::services::HttpGetFunction HttpGet(URLSessionConfiguration configuration) {
    // A configuration may lower the body limit but not raise it above the client's cap.
    configuration.maxResponseBodyBytes =
        std::min(configuration.maxResponseBodyBytes, platform::services::HttpGetClient::kMaxBodyBytes);
    auto holder = std::make_shared<SessionHolder>();
    holder->queue = dispatch::makeSerial("HttpGetQueue");
    // The session receives a bare queue pointer, so the queue has to exist first and outlive it.
    holder->session = std::make_unique<URLSession>(std::move(configuration), holder->queue.get());

    return [holder](const std::string& text, std::function<void(HttpResponse)> done) {
        auto url = URL::parse(text);
        if (url && url->isFileURL()) {
            dispatch::global().async([url = *url, done = std::move(done)] {
                if (done) done(readFile(url));
            });
            return;
        }
        auto task = holder->session->dataTask(
            URLRequest(text),
            [done = std::move(done)](std::optional<HTTPResponse> response, std::optional<NetError> error) {
                HttpResponse out;
                // The error is tested first, so when one is present the status and body of out are
                // left at their defaults.
                if (error) {
                    out.error = error->description();
                } else if (response) {
                    out.status = response->statusCode;
                    out.body = std::move(response->body);
                } else {
                    out.error = "no answer";
                }
                if (done) done(std::move(out));
            });
        task->resume();
    };
}

} // namespace platform::net
