#include "platform/net/WebImageManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/Digest.h"
#include "platform/net/URLSession.h"

#include <algorithm>

namespace platform::net {

namespace fs = std::filesystem;
namespace dispatch = platform::foundation::dispatch;
using graphics::ImagePtr;

void WebImageOperation::cancel() {
    if (m_cancelled.exchange(true)) return;
    if (m_owner) static_cast<WebImageManager*>(m_owner)->operationCancelled(m_url);
}

WebImageManager& WebImageManager::shared() {
    // Never destroyed: answers may still arrive while the process ends.
    static auto* manager = new WebImageManager();
    return *manager;
}

WebImageManager::WebImageManager() = default;

bool WebImageManager::isAllowedURL(const std::string& url) {
    auto parsed = foundation::URL::parse(url);
    return parsed && parsed->scheme() == "https" && !parsed->host().empty();
}

URLSession& WebImageManager::sessionLocked() {
    if (!m_session) {
        URLSessionConfiguration config;
        config.timeoutIntervalForRequest = 30;
        config.maxResponseBodyBytes = 32u << 20;
        config.trustedCertificateAuthorityFile = m_caFile;
        m_session = std::make_unique<URLSession>(config, &dispatch::global());
    }
    return *m_session;
}

void WebImageManager::setTrustedCertificateAuthorityFile(const fs::path& caFile) {
    std::unique_ptr<URLSession> old;
    {
        std::lock_guard lock(m_mutex);
        if (caFile == m_caFile) return;
        m_caFile = caFile;
        old = std::move(m_session);
    }
}

void WebImageManager::setMemoryCostLimit(std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_costLimit = bytes;
    rememberLocked("", nullptr);
}

void WebImageManager::setDiskCapacity(std::uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_diskCapacity = bytes;
}

fs::path WebImageManager::diskCachePathForURL(const std::string& url) const {
    return foundation::Sandbox::caches() / "WebImages" / Digest::sha256Hex(url);
}

ImagePtr WebImageManager::imageFromMemoryCache(const std::string& url) const {
    std::lock_guard lock(m_mutex);
    auto it = m_index.find(url);
    return it == m_index.end() ? nullptr : it->second->second;
}

bool WebImageManager::isFailedURL(const std::string& url) const {
    std::lock_guard lock(m_mutex);
    return m_failed.count(url) > 0;
}

void WebImageManager::clearMemory() {
    std::lock_guard lock(m_mutex);
    m_lru.clear();
    m_index.clear();
    m_cost = 0;
}

void WebImageManager::clearDisk() {
    std::lock_guard lock(m_diskMutex);
    std::error_code ec;
    fs::remove_all(foundation::Sandbox::caches() / "WebImages", ec);
}

void WebImageManager::resetForTesting() {
    std::unique_ptr<URLSession> old;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [url, load] : m_loads)
            for (auto& [op, completion] : load.waiters)
                op->m_cancelled = true;
        m_loads.clear();
        m_high.clear();
        m_normal.clear();
        m_low.clear();
        m_running = 0;
        m_failed.clear();
        m_lru.clear();
        m_index.clear();
        m_cost = 0;
        m_costLimit = kDefaultMemoryCostLimit;
        m_diskCapacity = kDefaultDiskCapacity;
        old = std::move(m_session);
    }
    m_embedded.clear();
}

void WebImageManager::rememberLocked(const std::string& url, const ImagePtr& image) {
    if (image) {
        if (auto it = m_index.find(url); it != m_index.end()) {
            m_cost -= it->second->second->byteCount();
            m_lru.erase(it->second);
        }
        m_lru.emplace_front(url, image);
        m_index[url] = m_lru.begin();
        m_cost += image->byteCount();
    }
    while (m_cost > m_costLimit && !m_lru.empty()) {
        m_cost -= m_lru.back().second->byteCount();
        m_index.erase(m_lru.back().first);
        m_lru.pop_back();
    }
}

ImagePtr WebImageManager::recallLocked(const std::string& url) {
    auto it = m_index.find(url);
    if (it == m_index.end()) return nullptr;
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return it->second->second;
}

bool WebImageManager::tooLarge(const std::vector<std::uint8_t>& bytes) {
    return graphics::ImageCodec::headerExceedsSide(bytes, kMaxImageSide);
}

std::shared_ptr<WebImageOperation> WebImageManager::loadImageWithURL(const std::string& url, unsigned options,
                                                                     Completion completion,
                                                                     const std::string& cancelGroup) {
    return loadImageWithURL(url, options, std::move(completion), cancelGroup, nullptr);
}

std::shared_ptr<WebImageOperation> WebImageManager::loadImageWithURL(const std::string& url, unsigned options,
                                                                     Completion completion,
                                                                     const std::string& cancelGroup,
                                                                     Progress progress) {
    auto op = std::make_shared<WebImageOperation>(url, cancelGroup);
    Answer answer = [op, completion, url](const ImagePtr& image, const std::string& error) {
        dispatch::main().async([op, completion, url, image, error] {
            if (!op->isCancelled() && completion) completion(image, error, url);
        });
    };
    if (m_embedded.handles(url)) {
        loadEmbedded(url, op, answer);
        return op;
    }
    if (!isAllowedURL(url)) {
        answer(nullptr, "only https URLs are loaded");
        return op;
    }
    std::lock_guard lock(m_mutex);
    if (auto cached = recallLocked(url)) {
        answer(cached, "");
        return op;
    }
    if (m_failed.count(url) && !(options & WebImageRetryFailed)) {
        answer(nullptr, "the URL failed before");
        return op;
    }
    op->m_owner = this;
    auto [it, inserted] = m_loads.try_emplace(url);
    Load& load = it->second;
    load.url = url;
    load.waiters.emplace_back(op, std::move(completion));
    if (progress) load.progress.emplace_back(op, std::move(progress));
    if (inserted) {
        // The disk cache is read first, on the pool, without waiting for a download slot:
        // a screen of cached thumbnails decodes on every core.
        load.options = options;
        load.probing = true;
        dispatch::global().async([this, url] { probeDisk(url); });
    } else if ((options & WebImageHighPriority) && !load.started && !(load.options & WebImageHighPriority)) {
        // A high-priority caller moves a waiting load ahead.
        load.options |= WebImageHighPriority;
        if (!load.probing) {
            m_normal.erase(std::remove(m_normal.begin(), m_normal.end(), url), m_normal.end());
            m_low.erase(std::remove(m_low.begin(), m_low.end(), url), m_low.end());
            m_high.push_back(url);
            pumpLocked();
        }
    }
    return op;
}

void WebImageManager::queueDownloadLocked(const std::string& url, unsigned options) {
    if (options & WebImageHighPriority)
        m_high.push_back(url);
    else if (options & WebImageLowPriority)
        m_low.push_back(url);
    else
        m_normal.push_back(url);
    pumpLocked();
}

void WebImageManager::probeDisk(const std::string& url) {
    {
        std::lock_guard lock(m_mutex);
        auto it = m_loads.find(url);
        if (it == m_loads.end()) return; // cancelled meanwhile
    }
    const fs::path cached = diskCachePathForURL(url);
    std::error_code ec;
    if (fs::is_regular_file(cached, ec)) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (graphics::ImageCodec::readFile(cached.string(), bytes, error) && !tooLarge(bytes)) {
            auto decoded = graphics::ImageCodec::decode(bytes);
            if (decoded.image) {
                fs::last_write_time(cached, fs::file_time_type::clock::now(), ec); // recently used
                finish(url, decoded.image, "", false);
                return;
            }
        }
        fs::remove(cached, ec); // unreadable: fetched again
    }
    std::lock_guard lock(m_mutex);
    auto it = m_loads.find(url);
    if (it == m_loads.end()) return;
    it->second.probing = false;
    queueDownloadLocked(url, it->second.options);
}

void WebImageManager::addEmbeddedSource(const std::string& prefix, const fs::path& folder) {
    m_embedded.add(prefix, folder);
}

void WebImageManager::clearEmbeddedSources() {
    m_embedded.clear();
}

void WebImageManager::loadEmbedded(const std::string& url, const std::shared_ptr<WebImageOperation>& op,
                                   const Answer& answer) {
    {
        std::lock_guard lock(m_mutex);
        if (auto cached = recallLocked(url)) {
            answer(cached, "");
            return;
        }
    }
    dispatch::global().async([this, op, answer, url] {
        ImagePtr image;
        std::string error;
        if (op->isCancelled()) return;
        auto file = m_embedded.fileForURL(url);
        std::vector<std::uint8_t> bytes;
        if (!file)
            error = "no packaged file answers this URL";
        else if (!graphics::ImageCodec::readFile(file->string(), bytes, error))
            error = "the packaged file cannot be read: " + error;
        else if (tooLarge(bytes))
            error = "the image is larger than the size limit";
        else if (auto decoded = graphics::ImageCodec::decode(bytes); decoded.image)
            image = decoded.image;
        else
            error = "the packaged file is not an image";
        if (image) {
            std::lock_guard lock(m_mutex);
            rememberLocked(url, image);
        }
        answer(image, error);
    });
}

void WebImageManager::pumpLocked() {
    while (m_running < m_maxConcurrent) {
        std::deque<std::string>* queue = !m_high.empty() ? &m_high : !m_normal.empty() ? &m_normal : &m_low;
        if (queue->empty()) return;
        std::string url = queue->front();
        queue->pop_front();
        auto it = m_loads.find(url);
        if (it == m_loads.end() || it->second.started) continue;
        it->second.started = true;
        ++m_running;
        dispatch::global().async([this, url] { startLoad(url); });
    }
}

void WebImageManager::startLoad(const std::string& url) {
    std::lock_guard lock(m_mutex);
    auto it = m_loads.find(url);
    if (it == m_loads.end()) {
        --m_running;
        pumpLocked();
        return;
    }
    auto task = sessionLocked().dataTask(URLRequest(url), [this, url](std::optional<HTTPResponse> response,
                                                                      std::optional<NetError> error) {
        // A download stopped because nobody waits for it does not count as a failure.
        if (error && error->code == NetError::Code::Cancelled) return finish(url, nullptr, "");
        if (error) return finish(url, nullptr, error->description());
        if (!response || !response->isSuccess())
            return finish(url, nullptr,
                          "the server answered HTTP " + std::to_string(response ? response->statusCode : 0));
        const auto& body = response->body;
        std::vector<std::uint8_t> bytes(body.begin(), body.end());
        if (tooLarge(bytes)) return finish(url, nullptr, "the image is larger than the size limit");
        auto decoded = graphics::ImageCodec::decode(bytes);
        if (!decoded.image) return finish(url, nullptr, "the answer is not an image");
        storeOnDisk(url, bytes);
        finish(url, decoded.image, "");
    });
    if (!it->second.progress.empty()) {
        auto listeners = it->second.progress;
        task->setDownloadProgressHandler([listeners](const TransferProgress& p) {
            dispatch::main().async([listeners, p] {
                for (const auto& [op, fn] : listeners)
                    if (!op->isCancelled()) fn(p.completed, p.expected);
            });
        });
    }
    it->second.task = task;
    task->resume();
}

void WebImageManager::storeOnDisk(const std::string& url, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(m_diskMutex);
    const fs::path path = diskCachePathForURL(url);
    std::string error;
    // A fresh sandbox has no cache folder yet (and the user may empty the caches any time).
    foundation::Sandbox::createFolder(path.parent_path());
    if (!graphics::ImageCodec::writeFileAtomically(path.string(), bytes, error)) {
        foundation::log::warning("WebImageManager: cannot write the disk cache: " + error);
        return;
    }
    // Keep the folder under its capacity: the least recently used files go first.
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path.parent_path(), ec)) {
        if (!e.is_regular_file(ec)) continue;
        total += e.file_size(ec);
        files.emplace_back(e.last_write_time(ec), e.path());
    }
    std::uint64_t capacity;
    {
        std::lock_guard l(m_mutex);
        capacity = m_diskCapacity;
    }
    if (total <= capacity) return;
    std::sort(files.begin(), files.end());
    for (const auto& [time, file] : files) {
        if (total <= capacity * 8 / 10 || file == path) continue;
        total -= std::min<std::uint64_t>(total, fs::file_size(file, ec));
        fs::remove(file, ec);
    }
}

void WebImageManager::finish(const std::string& url, ImagePtr image, const std::string& error,
                             bool heldSlot) {
    std::vector<std::pair<std::shared_ptr<WebImageOperation>, Completion>> waiters;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_loads.find(url);
        if (it != m_loads.end()) {
            waiters = std::move(it->second.waiters);
            m_loads.erase(it);
        }
        if (image) {
            m_failed.erase(url);
            rememberLocked(url, image);
        } else if (!error.empty()) {
            m_failed.insert(url);
        }
        if (heldSlot && m_running > 0) --m_running;
        pumpLocked();
    }
    for (auto& [op, completion] : waiters) {
        // Named captures: structured bindings cannot be captured before C++20's later compilers.
        dispatch::main().async([op = op, completion = completion, image, error, url] {
            if (!op->isCancelled() && completion) completion(image, error, url);
        });
    }
}

void WebImageManager::operationCancelled(const std::string& url) {
    std::shared_ptr<URLSessionTask> task;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_loads.find(url);
        if (it == m_loads.end()) return;
        auto& waiters = it->second.waiters;
        bool anyLive =
            std::any_of(waiters.begin(), waiters.end(), [](auto& w) { return !w.first->isCancelled(); });
        if (anyLive) return;
        if (!it->second.started) {
            // Never started: it simply leaves its queue.
            for (auto* q : {&m_high, &m_normal, &m_low})
                q->erase(std::remove(q->begin(), q->end(), url), q->end());
            m_loads.erase(it);
            return;
        }
        task = it->second.task;
    }
    // A running download that nobody waits for any more stops; its load ends as a failure
    // without marking the URL failed.
    if (task) task->cancel();
}

void WebImageManager::cancelGroup(const std::string& group) {
    std::vector<std::shared_ptr<WebImageOperation>> ops;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [url, load] : m_loads)
            for (auto& [op, completion] : load.waiters)
                if (op->group() == group) ops.push_back(op);
    }
    for (auto& op : ops)
        op->cancel();
}

void WebImageManager::cancelAll() {
    std::vector<std::shared_ptr<WebImageOperation>> ops;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [url, load] : m_loads)
            for (auto& [op, completion] : load.waiters)
                ops.push_back(op);
    }
    for (auto& op : ops)
        op->cancel();
}

std::shared_ptr<WebImageOperation> WebImageManager::downloadDataWithURL(const std::string& url,
                                                                        DataCompletion completion) {
    auto op = std::make_shared<WebImageOperation>(url, "");
    auto answer = [op, completion, url](std::vector<std::uint8_t> data, std::string error) {
        dispatch::main().async([op, completion, url, data = std::move(data), error] {
            if (!op->isCancelled() && completion) completion(data, error, url);
        });
    };
    if (!isAllowedURL(url)) {
        answer({}, "only https URLs are loaded");
        return op;
    }
    std::lock_guard lock(m_mutex);
    auto task = sessionLocked().dataTask(URLRequest(url), [answer](std::optional<HTTPResponse> response,
                                                                   std::optional<NetError> error) {
        if (error) return answer({}, error->description());
        if (!response || !response->isSuccess())
            return answer({},
                          "the server answered HTTP " + std::to_string(response ? response->statusCode : 0));
        answer(std::vector<std::uint8_t>(response->body.begin(), response->body.end()), "");
    });
    task->resume();
    return op;
}

} // namespace platform::net
