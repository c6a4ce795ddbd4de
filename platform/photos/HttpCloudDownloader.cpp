/*
 * Turns the network session's asynchronous download into a blocking call. The address is checked
 * first, then a task is started on a session shared by the whole process, and the calling thread
 * waits on a future until the completion handler has filled in an Outcome. That Outcome is then
 * sorted into cancelled, failed or stored. A stop asked for by the progress callback travels
 * through a flag that both handlers share.
 */
#include "platform/photos/HttpCloudDownloader.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLSession.h"

#include <future>

namespace platform::photos {

using platform::foundation::URL;
namespace dispatch = platform::foundation::dispatch;
namespace net = platform::net;

namespace {

// One session for every download, answering on a queue of its own: the caller blocks on
// a background thread, so the answers must not need the main queue. Kept for the
// process's life (never torn down at exit, when the dispatch machinery may be gone).
// The queue is held beside the session that answers on it, both reachable from one static.
struct CloudDownloadSession {
    // Declared before the session on purpose: members are initialised in this order, and the
    // session is given the queue's pointer.
    std::shared_ptr<dispatch::Queue> queue = dispatch::makeSerial("CloudDownloadQueue");
    net::URLSession session{cloudDownloadConfiguration(), queue.get()};

    static net::URLSessionConfiguration cloudDownloadConfiguration() {
        net::URLSessionConfiguration config;
        config.timeoutIntervalForRequest = HttpCloudDownloader::kRequestTimeout;
        config.maxResponseBodyBytes = HttpCloudDownloader::kMaxBytes;
        return config;
    }
};

net::URLSession& session() {
    static auto* s = new CloudDownloadSession();
    return s->session;
}

} // namespace

std::optional<PhotosError> HttpCloudDownloader::download(const std::string& text,
                                                         const std::filesystem::path& destination,
                                                         const std::function<bool(double)>& progress) {
    auto url = URL::parse(text);
    if (!url || url->scheme().empty())
        return PhotosError::cloud(PhotosErrorCode::InvalidInput, "the cloud item's address is not a URL");
    const std::string host = url->host();
    // The host is looked at only for plain http; https passes with any host that is not empty.
    const bool allowed = url->scheme() == "https" || (url->scheme() == "http" && url->hasLoopbackHost());
    if (!allowed || host.empty())
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed,
                                  "downloads need https (plain http only from the local test host)");

    struct Outcome {
        bool stopped = false;
        int status = 0;
        std::optional<net::NetError> error;
        bool stored = false;
    };
    auto stoppedFlag = std::make_shared<std::atomic<bool>>(false);
    // The completion handler holds this promise by reference, so the function must not return
    // before the handler has answered; the wait on `finished` ensures that.
    std::promise<Outcome> done;
    auto finished = done.get_future();

    auto task = session().downloadTask(net::URLRequest(text), destination,
                                       [&done, stoppedFlag](std::optional<std::filesystem::path> location,
                                                            std::optional<net::HTTPResponse> response,
                                                            std::optional<net::NetError> error) {
                                           Outcome o;
                                           o.stopped = stoppedFlag->load();
                                           o.status = response ? response->statusCode : 0;
                                           o.error = std::move(error);
                                           o.stored = location.has_value();
                                           done.set_value(std::move(o));
                                       });
    // Weak, because the handler is held by the task itself; a strong pointer in it would keep the
    // task alive in a cycle.
    std::weak_ptr<net::URLSessionTask> weakTask = task;
    task->setDownloadProgressHandler([progress, stoppedFlag, weakTask](const net::TransferProgress& p) {
        // Without an expected length no fraction can be worked out, so such a transfer reports
        // only the final 1.0. After a stop the callback is not asked again.
        if (!progress || p.expected <= 0 || stoppedFlag->load()) return;
        if (!progress(p.fraction())) {
            // Set before cancel(), so that the completion handler already sees it.
            stoppedFlag->store(true);
            if (auto t = weakTask.lock()) t->cancel();
        }
    });
    task->resume();
    Outcome o = finished.get();

    // Tested before the error, since a cancelled transfer may carry a network error too and would
    // otherwise count as a failed download.
    if (o.stopped) return PhotosError::cloud(PhotosErrorCode::Cancelled, "the download was cancelled");
    if (o.error)
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed,
                                  "download failed: " + o.error->description());
    // Only 200 counts, so a 204 is a failure as well; status 0 means that no response came.
    if (o.status != 200 || !o.stored)
        return PhotosError::cloud(PhotosErrorCode::DownloadFailed,
                                  "the server answered " + std::to_string(o.status));
    // The last chance to stop comes when the whole file is already in place, so it has to be
    // deleted here.
    if (progress && !progress(1.0)) {
        std::error_code ec;
        std::filesystem::remove(destination, ec);
        return PhotosError::cloud(PhotosErrorCode::Cancelled, "the download was cancelled");
    }
    return std::nullopt;
}

} // namespace platform::photos
