#pragma once
// Loads images by https URL for the screens: a cost-bounded memory cache, a size-capped
// disk cache in Library/Caches/WebImages (files named by the SHA-256 of the URL),
// downloads of the same URL shared, high and low priorities, decoding on the global
// pool and completions on the main queue with the image and the URL. A URL whose last
// load failed fails at once unless the load asks to retry failed URLs. Owners pass a
// cancel group so they can cancel their own loads without touching anyone else's.

#include "platform/graphics/Image.h"
#include "platform/net/EmbeddedImageSources.h"
#include "platform/net/WebImageOperation.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::net {

class URLSession;
class URLSessionTask;

enum WebImageOptions : unsigned {
    WebImageRetryFailed = 1u << 0,
    WebImageLowPriority = 1u << 1,
    WebImageHighPriority = 1u << 2,
    // Loads are not stopped when the app goes to the background (nothing runs while it
    // is closed); accepted for callers that ask for it.
    WebImageContinueInBackground = 1u << 3,
};

class WebImageManager {
public:
    // image (null on failure), error text (empty on success), the URL that was asked for.
    using Completion = std::function<void(const graphics::ImagePtr& image, const std::string& error,
                                          const std::string& url)>;
    // bytes of the body, error text, the URL.
    using DataCompletion = std::function<void(const std::vector<std::uint8_t>& data, const std::string& error,
                                              const std::string& url)>;

    // A picture whose header states a side above this is refused before it is decoded.
    static constexpr int kMaxImageSide = 4096;
    static constexpr std::size_t kDefaultMemoryCostLimit = 64u << 20;
    static constexpr std::uint64_t kDefaultDiskCapacity = 100ull << 20;
    static constexpr int kDefaultMaxConcurrentDownloads = 6;

    static WebImageManager& shared();

    std::shared_ptr<WebImageOperation> loadImageWithURL(const std::string& url, unsigned options,
                                                        Completion completion,
                                                        const std::string& cancelGroup = "");
    // Bytes received and expected (-1 while unknown) of a download, on the main queue.
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
    // The same, also told the download's progress (not called for a picture from a cache).
    std::shared_ptr<WebImageOperation> loadImageWithURL(const std::string& url, unsigned options,
                                                        Completion completion, const std::string& cancelGroup,
                                                        Progress progress);
    void cancelGroup(const std::string& group);
    void cancelAll();

    // A full download of the body (no caches), for callers that keep the bytes; https only,
    // answered on the main queue.
    std::shared_ptr<WebImageOperation> downloadDataWithURL(const std::string& url, DataCompletion completion);

    graphics::ImagePtr imageFromMemoryCache(const std::string& url) const;
    std::filesystem::path diskCachePathForURL(const std::string& url) const;
    bool isFailedURL(const std::string& url) const;
    void clearMemory();
    void clearDisk();

    void setTrustedCertificateAuthorityFile(const std::filesystem::path& caFile);
    void setMemoryCostLimit(std::size_t bytes);
    void setDiskCapacity(std::uint64_t bytes);
    // Drops caches in memory, failed URLs and queued loads (tests, a new sandbox).
    void resetForTesting();

    static bool isAllowedURL(const std::string& url);

    // Packaged folders that answer URLs under a prefix (see EmbeddedImageSources): such a
    // URL is read from its file, never fetched, and kept in the memory cache only.
    void addEmbeddedSource(const std::string& prefix, const std::filesystem::path& folder);
    void clearEmbeddedSources();
    bool isEmbeddedURL(const std::string& url) const { return m_embedded.handles(url); }

private:
    WebImageManager();
    struct Load {
        std::string url;
        unsigned options = 0;
        std::vector<std::pair<std::shared_ptr<WebImageOperation>, Completion>> waiters;
        std::vector<std::pair<std::shared_ptr<WebImageOperation>, Progress>> progress;
        bool probing = false; // its disk-cache copy is being read
        bool started = false; // it holds a download slot
        std::shared_ptr<URLSessionTask> task;
    };
    void queueDownloadLocked(const std::string& url, unsigned options);
    void pumpLocked();
    void probeDisk(const std::string& url);
    void startLoad(const std::string& url);
    void finish(const std::string& url, graphics::ImagePtr image, const std::string& error,
                bool heldSlot = true);
    void rememberLocked(const std::string& url, const graphics::ImagePtr& image);
    // The memory cache's picture for `url`, made the most recently used; null when absent.
    graphics::ImagePtr recallLocked(const std::string& url);
    static bool tooLarge(const std::vector<std::uint8_t>& bytes);
    void storeOnDisk(const std::string& url, const std::vector<std::uint8_t>& bytes);
    void dropCancelledLocked(const std::string& url);
    // Hands a load's outcome to its caller on the main queue (unless cancelled by then).
    using Answer = std::function<void(const graphics::ImagePtr& image, const std::string& error)>;
    void loadEmbedded(const std::string& url, const std::shared_ptr<WebImageOperation>& op,
                      const Answer& answer);
    URLSession& sessionLocked();
    friend class WebImageOperation;
    void operationCancelled(const std::string& url);

    mutable std::mutex m_mutex;
    std::unique_ptr<URLSession> m_session;
    std::filesystem::path m_caFile;
    std::map<std::string, Load> m_loads;
    std::deque<std::string> m_high, m_normal, m_low;
    int m_running = 0;
    int m_maxConcurrent = kDefaultMaxConcurrentDownloads;
    std::set<std::string> m_failed;
    // memory cache: most recently used at the front
    std::list<std::pair<std::string, graphics::ImagePtr>> m_lru;
    std::unordered_map<std::string, std::list<std::pair<std::string, graphics::ImagePtr>>::iterator> m_index;
    std::size_t m_cost = 0;
    std::size_t m_costLimit = kDefaultMemoryCostLimit;
    std::uint64_t m_diskCapacity = kDefaultDiskCapacity;
    std::mutex m_diskMutex;
    EmbeddedImageSources m_embedded;
};

} // namespace platform::net
