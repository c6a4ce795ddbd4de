#pragma once
// The transfer machinery behind a URLSession: one curl multi handle driven by one worker
// thread. Tasks are handed over with `start` and `cancel` from any thread; everything that
// touches curl happens on the worker. Results go to the delegate queue.

#include "platform/net/URLSessionConfiguration.h"
#include "platform/net/URLSessionTask.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::foundation {
class URL;
}
namespace platform::foundation::dispatch {
class Queue;
}

namespace platform::net {

class URLSessionEngine {
public:
    URLSessionEngine(URLSessionConfiguration configuration,
                     platform::foundation::dispatch::Queue& delegateQueue);
    ~URLSessionEngine(); // cancels what still runs and joins the worker

    const URLSessionConfiguration& configuration() const { return m_configuration; }
    platform::foundation::dispatch::Queue& delegateQueue() const { return m_queue; }

    void start(std::shared_ptr<URLSessionTask> task);
    void cancel(std::shared_ptr<URLSessionTask> task);
    // Cancels every task and stops the worker; later tasks fail with Cancelled.
    void invalidateAndCancel();

    // Completes a task that never reached a worker (cancelled while suspended, session gone).
    static void completeWithoutSession(std::shared_ptr<URLSessionTask> task, NetError error);

    URLSessionEngine(const URLSessionEngine&) = delete;
    URLSessionEngine& operator=(const URLSessionEngine&) = delete;

    struct Transfer; // curl state of one running task; worker thread only

private:
    void run();
    void begin(const std::shared_ptr<URLSessionTask>& task);
    void finish(Transfer& transfer, std::optional<NetError> error);
    void finishWithCurlResult(Transfer& transfer, int code);
    // Sets the hop's method, body and headers for `url`.
    void setMethodAndHeaders(Transfer& transfer, const platform::foundation::URL& url);
    // Sends the transfer on to the redirect its last answer named (already checked).
    void followRedirect(Transfer& transfer);
    void postProgress(Transfer& transfer, bool force);
    void wake();

    URLSessionConfiguration m_configuration;
    platform::foundation::dispatch::Queue& m_queue;
    void* m_multi = nullptr; // CURLM*, owned

    std::mutex m_mutex;
    std::vector<std::shared_ptr<URLSessionTask>> m_pendingStarts;
    std::vector<std::shared_ptr<URLSessionTask>> m_pendingCancels;
    bool m_stopping = false;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> m_transfers; // worker only
    std::thread m_worker;
};

} // namespace platform::net
