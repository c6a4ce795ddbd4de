/*
 * Downloads files through a URLSession while keeping a record of each transfer on disk, so that
 * unfinished ones can continue in a later run. Enqueued and reattached records both go through
 * start(), whose task callbacks lead to onResponse, onProgress and onComplete. These update the
 * record in memory under the mutex, then write it to disk or delete it, and tell the delegate with
 * the mutex released. A failed transfer goes back through start() until its tries are used up.
 */
#include "platform/net/TransferQueue.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/net/URLSession.h"

#include <set>

namespace platform::net {

using namespace platform::foundation;
namespace fs = std::filesystem;

Value TransferRecord::toValue() const {
    Dictionary d;
    d["identifier"] = identifier;
    d["queue"] = queue;
    d["url"] = url;
    d["target"] = target.string();
    d["payload"] = payload;
    d["bytes"] = static_cast<long long>(bytes);
    d["expected"] = static_cast<long long>(expected);
    d["validator"] = validator;
    d["tries"] = static_cast<long long>(tries);
    return d;
}

// Missing keys fall back to defaults, so a record without "expected" reads as -1, the unknown
// size. Only a value that is no dictionary, an invalid identifier or an empty URL rejects the
// whole record.
std::optional<TransferRecord> TransferRecord::fromValue(const Value& value) {
    const auto* d = value.asDictionary();
    if (!d) return std::nullopt;
    auto text = [d](const char* key) {
        auto it = d->find(key);
        return it == d->end() ? std::string() : it->second.toString();
    };
    auto number = [d](const char* key, std::int64_t fallback) {
        auto it = d->find(key);
        return it == d->end() ? fallback : static_cast<std::int64_t>(it->second.toInt());
    };
    TransferRecord r;
    r.identifier = text("identifier");
    r.queue = text("queue");
    r.url = text("url");
    r.target = text("target");
    if (auto it = d->find("payload"); it != d->end() && it->second.asDictionary())
        r.payload = *it->second.asDictionary();
    r.bytes = number("bytes", 0);
    r.expected = number("expected", -1);
    r.validator = text("validator");
    r.tries = static_cast<int>(number("tries", 0));
    // Identifiers name files: only our own UUIDs are accepted.
    if (!UUID::isValid(r.identifier) || r.url.empty()) return std::nullopt;
    return r;
}

TransferQueue::TransferQueue(Configuration configuration, std::weak_ptr<TransferQueueDelegate> delegate,
                             dispatch::Queue* delegateQueue)
    : m_configuration(std::move(configuration)), m_delegate(std::move(delegate)),
      m_alive(std::make_shared<bool>(true)) {
    m_folder =
        m_configuration.folder.empty() ? Sandbox::applicationSupport() / "Transfers" : m_configuration.folder;
    Sandbox::createFolder(m_folder);
    if (!delegateQueue) {
        m_ownQueue = dispatch::makeSerial(m_configuration.identifier.empty() ? "TransferQueue"
                                                                             : m_configuration.identifier);
        delegateQueue = m_ownQueue.get();
    }
    // The queue has to be settled before the session is built, because the session receives this
    // raw pointer. A queue passed in by the caller must outlive this object.
    m_queue = delegateQueue;
    m_session = std::make_unique<URLSession>(m_configuration.session, m_queue);
}

// The order matters. m_closing is set first so that completions caused by the cancellation leave
// the records alone, and the empty sync waits for work already on the own queue while the members
// still exist. Resetting m_alive last makes callbacks that run later return before they touch this
// object.
TransferQueue::~TransferQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_session.reset(); // cancels; the completions that follow see m_closing and keep the records
    if (m_ownQueue) m_ownQueue->sync([] {});
    m_alive.reset();
}

// A failed write is only logged; the transfer itself goes on, but a later run may then find an
// older record or none.
void TransferQueue::save(const TransferRecord& record) {
    std::string error;
    if (!Sandbox::writeFileAtomically(m_folder / (record.identifier + ".json"),
                                      Json::serialize(record.toValue()), &error))
        log::error("TransferQueue: cannot record a transfer: " + error);
}

// Errors are ignored, so it does not matter if either file is already gone, for example because
// the delegate moved the finished download away.
void TransferQueue::forget(const std::string& identifier) {
    std::error_code ec;
    fs::remove(m_folder / (identifier + ".json"), ec);
    fs::remove(m_folder / (identifier + ".part"), ec);
}

void TransferQueue::attach() {
    // Records are collected under the lock and started after it is released, since start() takes
    // the same non-recursive mutex.
    std::vector<TransferRecord> resumed;
    {
        std::lock_guard lock(m_mutex);
        if (m_attached) return;
        m_attached = true;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_folder, ec)) {
            if (entry.path().extension() != ".json") continue;
            auto bytes = Sandbox::readFile(entry.path());
            if (!bytes) continue;
            auto value = Json::parse(*bytes);
            auto record = value ? TransferRecord::fromValue(*value) : std::nullopt;
            if (!record) {
                log::warning("TransferQueue: a damaged transfer record is dropped");
                fs::remove(entry.path(), ec);
                continue;
            }
            // Several queues can share one folder, so records of other queues are left untouched.
            if (record->queue != m_configuration.identifier) continue;
            // save() and forget() build file names from the identifier, so a record under another
            // name could not be updated or removed by them.
            if (entry.path().stem() != record->identifier) continue;
            // The file on disk is the truth about the bytes so far.
            record->target = m_folder / (record->identifier + ".part");
            // Without a partial file the size query sets ec and the count becomes 0. With 500
            // bytes on disk and 800 in the record, 500 is used.
            auto size = fs::file_size(record->target, ec);
            record->bytes = ec ? 0 : static_cast<std::int64_t>(size);
            // A transfer enqueued before attach() is already on disk and in the map; skipping it
            // avoids starting it twice.
            if (m_records.count(record->identifier)) continue;
            m_records[record->identifier] = *record;
            resumed.push_back(*record);
        }
    }
    for (auto& record : resumed) {
        auto alive = std::weak_ptr<bool>(m_alive);
        // Queued before start(), so on a serial queue the delegate hears of the resume ahead of
        // progress queued later.
        m_queue->async([this, alive, record] {
            if (alive.expired()) return;
            if (auto d = m_delegate.lock()) d->transferDidResume(record);
        });
        start(record);
    }
}

std::string TransferQueue::enqueue(const std::string& url, const Dictionary& payload) {
    TransferRecord record;
    record.identifier = UUID::uuidString();
    record.queue = m_configuration.identifier;
    record.url = url;
    record.target = m_folder / (record.identifier + ".part");
    record.payload = payload;
    {
        std::lock_guard lock(m_mutex);
        // The record is in the map and on disk before the transfer starts, because the callbacks
        // ignore identifiers they cannot find there and a run that ends early needs the file to
        // resume.
        m_records[record.identifier] = record;
    }
    save(record);
    start(record);
    return record.identifier;
}

// Used for new, resumed and repeated transfers alike. Each call creates a fresh task on the same
// partial file with the validator recorded so far, which is empty for a new transfer.
void TransferQueue::start(TransferRecord record) {
    const std::string id = record.identifier;
    std::weak_ptr<bool> alive = m_alive;
    auto task = m_session->resumableDownloadTask(
        URLRequest(record.url), record.target, record.validator,
        [this, alive, id](std::optional<fs::path> location, std::optional<HTTPResponse> response,
                          std::optional<NetError> error) {
            if (alive.expired()) return;
            onComplete(id, std::move(location), response ? response->statusCode : 0, std::move(error));
        });
    task->setResponseHandler([this, alive, id](const HTTPResponse& response) {
        if (alive.expired()) return;
        std::string validator;
        // If-Range needs a strong validator, so a weak tag such as W/"abc" is passed over in
        // favour of Last-Modified, while "abc" is taken. With neither header the validator becomes
        // empty.
        if (auto etag = response.valueForHTTPHeaderField("ETag"); etag && etag->rfind("W/", 0) != 0)
            validator = *etag;
        else if (auto modified = response.valueForHTTPHeaderField("Last-Modified"))
            validator = *modified;
        onResponse(id, response.statusCode, validator);
    });
    task->setDownloadProgressHandler([this, alive, id](const TransferProgress& progress) {
        if (alive.expired()) return;
        onProgress(id, progress);
    });
    {
        std::lock_guard lock(m_mutex);
        // Stored before resume() so that cancel() can find the task from the moment it runs; a
        // retry replaces the earlier entry.
        m_tasks[id] = task;
    }
    task->resume();
}

void TransferQueue::onResponse(const std::string& identifier, int status, const std::string& validator) {
    TransferRecord copy;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_records.find(identifier);
        if (it == m_records.end() || m_closing) return;
        // An error answer must not replace the validator that describes the bytes already in the
        // partial file.
        if (status < 200 || status >= 300) return;
        if (status == 200) it->second.bytes = 0; // the server starts over
        it->second.validator = validator;
        copy = it->second;
    }
    save(copy);
}

// Works on a copy taken under the lock, so the disk write and the delegate call hold no mutex and
// the delegate may call pending() or cancel().
void TransferQueue::onProgress(const std::string& identifier, const TransferProgress& progress) {
    TransferRecord copy;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_records.find(identifier);
        if (it == m_records.end() || m_closing) return;
        it->second.bytes = progress.completed;
        it->second.expected = progress.expected;
        copy = it->second;
    }
    save(copy);
    if (auto d = m_delegate.lock()) d->transferDidProgress(copy, progress);
}

void TransferQueue::onComplete(const std::string& identifier, std::optional<fs::path> location, int status,
                               std::optional<NetError> error) {
    TransferRecord record;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.erase(identifier);
        // Closing: the transfer is not over, only this run of the app.
        if (m_closing) return;
        auto it = m_records.find(identifier);
        if (it == m_records.end()) return;
        record = it->second;
    }
    auto d = m_delegate.lock();
    if (!error && location && status >= 200 && status < 300) {
        {
            std::lock_guard lock(m_mutex);
            // The transfer leaves pending() before the delegate hears of it, but its files are
            // deleted only after the call, because the delegate needs the download in place to
            // move it.
            m_records.erase(identifier);
        }
        if (d) d->transferDidFinish(record, *location);
        forget(identifier);
        return;
    }
    std::string reason = error ? error->description() : "the server answered HTTP " + std::to_string(status);
    // Another try cannot help a cancelled transfer, an answer over the cap or a redirect
    // the rules refuse.
    const bool final =
        error &&
        (error->code == NetError::Code::Cancelled || error->code == NetError::Code::ResponseTooLarge ||
         error->code == NetError::Code::RedirectRefused || error->code == NetError::Code::BadURL);
    // With maxTryCount 2, tries goes from 0 to 1 and then to 2, and the third failure is reported.
    // The count is saved, so a restart does not reset it. A bad HTTP status that comes without an
    // error is also tried again.
    if (!final && record.tries < m_configuration.maxTryCount) {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_records.find(identifier);
            if (it == m_records.end()) return;
            ++it->second.tries;
            record = it->second;
        }
        save(record);
        start(record);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_records.erase(identifier);
    }
    forget(identifier);
    if (d) d->transferDidFail(record, reason);
}

// Only asks the task to stop; the record and files are removed in onComplete when the Cancelled
// error arrives, and the delegate then gets transferDidFail. The call is made outside the lock
// because the completion takes the same mutex.
void TransferQueue::cancel(const std::string& identifier) {
    std::shared_ptr<URLSessionTask> task;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_tasks.find(identifier);
        if (it != m_tasks.end()) task = it->second;
    }
    if (task) task->cancel();
}

// Returns copies ordered by identifier, not in the order of enqueueing.
std::vector<TransferRecord> TransferQueue::pending() const {
    std::lock_guard lock(m_mutex);
    std::vector<TransferRecord> out;
    for (const auto& [id, record] : m_records)
        out.push_back(record);
    return out;
}

// Two passes are needed because a partial file may be listed before its record. With a.json,
// a.part and b.part in the folder, only b.part is removed. Records of other queues count as well,
// so their partial files stay.
void TransferQueue::clearCache() {
    std::set<std::string> known;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_folder, ec))
        if (entry.path().extension() == ".json") known.insert(entry.path().stem().string());
    for (const auto& entry : fs::directory_iterator(m_folder, ec)) {
        if (entry.path().extension() == ".json") continue;
        if (!known.count(entry.path().stem().string())) fs::remove_all(entry.path(), ec);
    }
}

} // namespace platform::net
