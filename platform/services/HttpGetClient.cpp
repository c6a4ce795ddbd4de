/*
 * Fetches a URL into one response, reading file URLs from disk and plain http ones over the
 * network. Failures are returned as error text in the response. The blocking fetch does the work,
 * and the asynchronous form runs it on a global queue.
 */
#include "platform/services/HttpGetClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"

#include <httplib.h>

namespace platform::services {

using namespace platform::foundation;

HttpResponse HttpGetClient::getNow(const std::string& text) {
    HttpResponse out;
    auto url = URL::parse(text);
    if (!url || url->scheme().empty()) {
        out.error = "not a URL";
        return out;
    }
    if (url->isFileURL()) {
        std::string error;
        auto data = Sandbox::readFile(url->path(), &error);
        if (!data) {
            out.status = 404;
            out.error = error;
            return out;
        }
        out.status = 200;
        out.body.assign(data->begin(), data->end());
        return out;
    }
    if (url->scheme() != "http") {
        out.error = "the " + url->scheme() + " scheme needs the network module";
        return out;
    }
    std::string host = url->host();
    if (host.empty()) {
        out.error = "the URL has no host";
        return out;
    }
    httplib::Client client(host, url->port().value_or(80));
    client.set_connection_timeout(std::chrono::milliseconds(static_cast<long>(kConnectTimeout * 1000)));
    client.set_read_timeout(std::chrono::milliseconds(static_cast<long>(kReadTimeout * 1000)));
    // A redirect comes back as its own 3xx answer, and its target is not fetched.
    client.set_follow_location(false);
    // A request needs a path, so a URL with only a host and the query x=1 asks for "/?x=1".
    std::string target = url->percentEncodedPath().empty() ? "/" : url->percentEncodedPath();
    if (url->query()) target += "?" + *url->query();
    std::string body;
    bool tooLarge = false;
    auto result = client.Get(target, [&](const char* data, std::size_t length) {
        // Checked before appending, so the body never exceeds the limit; a body of exactly that
        // size passes. Returning false cancels the transfer.
        if (body.size() + length > kMaxBodyBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    // Must come before the result check: the cancelled transfer also fails there and would hide
    // the real reason.
    if (tooLarge) {
        out.error = "the answer is larger than the limit";
        return out;
    }
    if (!result) {
        out.error = "request failed: " + httplib::to_string(result.error());
        return out;
    }
    // An HTTP status such as 404 or 500 is a completed request here, so callers must check the
    // status too.
    out.status = result->status;
    out.body = std::move(body);
    return out;
}

void HttpGetClient::get(const std::string& url, std::function<void(HttpResponse)> done) {
    // The callback runs on the worker queue, so a caller that needs the main queue must switch
    // itself.
    dispatch::global().async([url, done = std::move(done)] {
        auto response = getNow(url);
        if (done) done(std::move(response));
    });
}

} // namespace platform::services
