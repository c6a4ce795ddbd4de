#pragma once
// The framework's download queue over the platform's persistent transfer queue. Requests
// download in the background of the app; unfinished ones resume when the queue is made
// again at the next launch (their payload comes back with them), and are delivered to the
// same kind of delegate. The delegate and listeners are called on the queue's own serial
// queue, named after the configuration's identifier.

#include "vrnkit/HttpWebRequest.h"
#include "vrnkit/ProgressListener.h"
#include "vrnkit/RequestQueueConfiguration.h"
#include "vrnkit/RequestQueueDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::net {
class TransferQueue;
}

namespace vrnkit {

class DownloadQueue {
public:
    static std::shared_ptr<DownloadQueue>
    initWithConfiguration(std::shared_ptr<RequestQueueConfiguration> config);
    ~DownloadQueue();

    void setDelegate(std::weak_ptr<RequestQueueDelegate> delegate);
    // Re-attaches the persisted transfers of this queue (once); the first enqueue does it too.
    void attach();
    void activateInternetReachability();
    bool isReachabilityActive() const { return m_reachability; }
    void enqueueRequest(const HttpWebRequestPtr& request, std::shared_ptr<ProgressListener> listener);
    // Takes over the system's session events: nothing transfers outside the app here, so
    // the handler runs on the main queue once the queue is attached.
    void addCompletionHandler(const std::string& identifier, std::function<void()> completionHandler);
    // Removes stored files that belong to no transfer, then calls `done` on the main queue.
    void deleteCache(std::function<void()> done);

    const RequestQueueConfiguration& configuration() const { return *m_config; }

    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;
    DownloadQueue() = default;

private:
    struct Bridge;
    std::shared_ptr<RequestQueueConfiguration> m_config;
    std::shared_ptr<Bridge> m_bridge;
    std::unique_ptr<platform::net::TransferQueue> m_transfers;
    bool m_reachability = false;
};

} // namespace vrnkit
