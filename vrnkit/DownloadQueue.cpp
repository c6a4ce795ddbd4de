/*
 * Wraps a platform TransferQueue so that callers deal in HttpWebRequest objects and delegates.
 * initWithConfiguration copies the settings into the transfer queue and gives it a Bridge, which
 * receives the transfer events and passes them to the delegate and to the transfer's listener. The
 * Bridge's mutex guards the delegate and the listener map, which callers and transfer callbacks
 * share. enqueueRequest attaches first, so persisted transfers are taken up before a new one is
 * added.
 */
#include "vrnkit/DownloadQueue.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/TransferQueue.h"

namespace vrnkit {

namespace dispatch = platform::foundation::dispatch;
using platform::net::TransferRecord;

// Turns transfer events into request events; lives as long as the queue.
struct DownloadQueue::Bridge : platform::net::TransferQueueDelegate {
    // Guards delegate and listeners. The callbacks below copy a pointer out under the lock and use
    // it after unlocking, so neither delegate nor listener is called from them with the lock held.
    std::mutex mutex;
    std::weak_ptr<RequestQueueDelegate> delegate;
    std::map<std::string, std::shared_ptr<ProgressListener>> listeners; // by transfer identifier

    // Rebuilds a request from the stored record, so delegates get a new object rather than the one
    // enqueued; match them by identifier.
    static HttpWebRequestPtr requestFor(const TransferRecord& record) {
        auto request = HttpWebRequest::initWithBaseUrl(record.url);
        request->setPayLoad(VRObject::initWithInfo(record.payload));
        request->setIdentifier(record.identifier);
        return request;
    }
    std::shared_ptr<ProgressListener> listenerFor(const TransferRecord& record, bool take) {
        std::lock_guard lock(mutex);
        auto it = listeners.find(record.identifier);
        if (it == listeners.end()) return nullptr;
        auto listener = it->second;
        // Taken on the final event, so the map does not keep listeners of finished transfers.
        if (take) listeners.erase(it);
        return listener;
    }
    std::shared_ptr<RequestQueueDelegate> owner() {
        std::lock_guard lock(mutex);
        return delegate.lock();
    }

    void transferDidResume(const TransferRecord& record) override {
        auto d = owner();
        if (!d) return;
        // After a relaunch the map is empty, so the delegate is asked for a listener again; null
        // leaves the transfer without progress reports.
        auto listener = d->progressListener(requestFor(record));
        if (!listener) return;
        {
            std::lock_guard lock(mutex);
            listeners[record.identifier] = listener;
        }
        listener->progressStart();
    }
    void transferDidProgress(const TransferRecord& record,
                             const platform::net::TransferProgress& p) override {
        if (auto listener = listenerFor(record, false)) listener->progressUpdate(p.fraction());
    }
    void transferDidFinish(const TransferRecord& record, const std::filesystem::path& file) override {
        auto request = requestFor(record);
        auto listener = listenerFor(record, true);
        // The listener sees 1.0 first, and its end only after the delegate has had the file and
        // the success call.
        if (listener) listener->progressUpdate(1.0);
        if (auto d = owner()) {
            d->downloadSucceed(request, file);
            d->requestDidSucceed(request, "");
        }
        if (listener) listener->progressEnd();
    }
    void transferDidFail(const TransferRecord& record, const std::string& reason) override {
        auto request = requestFor(record);
        auto listener = listenerFor(record, true);
        if (auto d = owner()) d->requestDidFailed(request, reason);
        if (listener) listener->progressEnd();
    }
};

std::shared_ptr<DownloadQueue>
DownloadQueue::initWithConfiguration(std::shared_ptr<RequestQueueConfiguration> config) {
    auto q = std::make_shared<DownloadQueue>();
    q->m_config = config ? std::move(config) : std::make_shared<RequestQueueConfiguration>();
    q->m_bridge = std::make_shared<Bridge>();
    platform::net::TransferQueue::Configuration c;
    c.identifier = q->m_config->identifier;
    c.folder = q->m_config->folder;
    c.maxTryCount = q->m_config->maxTryCount;
    c.session.trustedCertificateAuthorityFile = q->m_config->trustedCertificateAuthorityFile;
    // Zero or less leaves the session's own default limit in place.
    if (q->m_config->maxDownloadBytes > 0)
        c.session.maxResponseBodyBytes = static_cast<std::size_t>(q->m_config->maxDownloadBytes);
    c.session.allowedHosts = q->m_config->allowedHosts;
    q->m_transfers = std::make_unique<platform::net::TransferQueue>(std::move(c), q->m_bridge);
    return q;
}

// Defined here because the unique_ptr needs the complete TransferQueue type, which the header only
// forward-declares.
DownloadQueue::~DownloadQueue() = default;

void DownloadQueue::setDelegate(std::weak_ptr<RequestQueueDelegate> delegate) {
    std::lock_guard lock(m_bridge->mutex);
    m_bridge->delegate = std::move(delegate);
}

void DownloadQueue::attach() {
    m_transfers->attach();
}

void DownloadQueue::activateInternetReachability() {
    // Transfers fail on their own when the network is gone; nothing retries them here
    // (maxTryCount), so watching only records that it was asked for.
    m_reachability = true;
}

void DownloadQueue::enqueueRequest(const HttpWebRequestPtr& request,
                                   std::shared_ptr<ProgressListener> listener) {
    if (!request) return;
    attach();
    // The listener is registered before the transfer can report anything.
    std::lock_guard lock(m_bridge->mutex);
    // listenerFor takes the same lock, so an early event waits until the map is filled.
    // progressStart also runs under it and must not call setDelegate or enqueueRequest, which lock
    // the mutex too.
    auto id = m_transfers->enqueue(request->baseUrl(), request->payLoad()->serializeIntoInfo());
    request->setIdentifier(id);
    if (listener) m_bridge->listeners[id] = listener;
    if (listener) listener->progressStart();
}

void DownloadQueue::addCompletionHandler(const std::string& identifier,
                                         std::function<void()> completionHandler) {
    // Another identifier is only logged; the queue still attaches and the handler still runs.
    if (identifier != m_config->identifier)
        platform::foundation::log::warning("DownloadQueue: session events for another queue");
    attach();
    if (completionHandler) dispatch::main().async(std::move(completionHandler));
}

void DownloadQueue::deleteCache(std::function<void()> done) {
    m_transfers->clearCache();
    if (done) dispatch::main().async(std::move(done));
}

} // namespace vrnkit
