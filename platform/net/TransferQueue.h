#pragma once
// A persistent download queue in place of a phone's background transfers. Each transfer
// (URL, target file, a payload dictionary, bytes so far, the server's validator) is
// written atomically to <folder>/<identifier>.json at every change, beside the partial
// file <identifier>.part. `attach()` at the next launch resumes the unfinished transfers
// of this queue from their partial files (Range and If-Range with the recorded ETag or
// Last-Modified; a 200 answer starts over) and reports them to the same delegate.
// Nothing transfers while the app is not running. The delegate is called on the queue's
// own serial queue unless another is given.

#include "platform/foundation/Value.h"
#include "platform/net/NetError.h"
#include "platform/net/TransferProgress.h"
#include "platform/net/URLSessionConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation::dispatch {
class Queue;
}

namespace platform::net {

class URLSession;
class URLSessionTask;

struct TransferRecord {
    std::string identifier;
    std::string queue;
    std::string url;
    std::filesystem::path target; // the partial (then complete) file
    foundation::Dictionary payload;
    std::int64_t bytes = 0;
    std::int64_t expected = -1;
    std::string validator; // strong ETag, else Last-Modified, of the answer being written
    int tries = 0;

    foundation::Value toValue() const;
    static std::optional<TransferRecord> fromValue(const foundation::Value& value);
};

class TransferQueueDelegate {
public:
    virtual ~TransferQueueDelegate() = default;
    // A transfer found unfinished at `attach()` and resumed.
    virtual void transferDidResume(const TransferRecord&) {}
    virtual void transferDidProgress(const TransferRecord&, const TransferProgress&) {}
    // `file` holds the whole body; it is removed when this returns, so move it away inside.
    virtual void transferDidFinish(const TransferRecord&, const std::filesystem::path& file) = 0;
    // After the last try failed; `reason` is a short technical description.
    virtual void transferDidFail(const TransferRecord&, const std::string& reason) = 0;
};

class TransferQueue {
public:
    struct Configuration {
        std::string identifier;
        // Empty: Library/Application Support/Transfers of the sandbox.
        std::filesystem::path folder;
        URLSessionConfiguration session = URLSessionConfiguration::defaultConfiguration();
        // Further attempts after a failure; 0 tries each transfer once.
        int maxTryCount = 0;
    };

    // `delegateQueue` null: the queue's own serial queue.
    TransferQueue(Configuration configuration, std::weak_ptr<TransferQueueDelegate> delegate,
                  foundation::dispatch::Queue* delegateQueue = nullptr);
    // Stops the transfers; their records and partial files stay for the next launch.
    ~TransferQueue();

    const Configuration& configuration() const { return m_configuration; }
    std::filesystem::path folder() const { return m_folder; }

    // Resumes every unfinished transfer of this queue; once per queue, later calls do nothing.
    void attach();
    // Starts a download of `url` and answers its identifier.
    std::string enqueue(const std::string& url, const foundation::Dictionary& payload);
    void cancel(const std::string& identifier);
    std::vector<TransferRecord> pending() const;
    // Removes files in the folder that belong to no transfer of any queue.
    void clearCache();

    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

private:
    void start(TransferRecord record);
    void save(const TransferRecord& record);
    void forget(const std::string& identifier);
    void onResponse(const std::string& identifier, int status, const std::string& validator);
    void onProgress(const std::string& identifier, const TransferProgress& progress);
    void onComplete(const std::string& identifier, std::optional<std::filesystem::path> location, int status,
                    std::optional<NetError> error);

    Configuration m_configuration;
    std::filesystem::path m_folder;
    std::weak_ptr<TransferQueueDelegate> m_delegate;
    std::shared_ptr<foundation::dispatch::Queue> m_ownQueue;
    foundation::dispatch::Queue* m_queue;
    std::unique_ptr<URLSession> m_session;

    mutable std::mutex m_mutex;
    std::map<std::string, TransferRecord> m_records;
    std::map<std::string, std::shared_ptr<URLSessionTask>> m_tasks;
    bool m_attached = false;
    bool m_closing = false;
    std::shared_ptr<bool> m_alive;
};

} // namespace platform::net
