/*
 * Serves reads of a tree of values to observers and one-time callers, over a backend that can be
 * swapped at run time. A read asks the backend outside the lock, its answer moves to the main
 * queue, readResult merges in local writes and the offline cache, and deliver hands the outcome to
 * the matching observers. getData takes a similar road to a single completion. m_mutex guards the
 * observers, writes, cache and backend pointer; methods ending in Locked expect it to be held, and
 * callbacks run after it is released.
 */
#include "platform/services/Database.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "platform/services/DatabaseCache.h"
#include "platform/services/DatabasePath.h"
#include "platform/services/RestDatabaseBackend.h"

#include <algorithm>

namespace platform::services {

using namespace platform::foundation;

namespace {

// The process-wide defaults live in function-local statics, which are built at first use, so code
// that runs during static initialization can reach them too.
std::mutex& defaultMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Database>& defaultDatabase() {
    static std::shared_ptr<Database> db;
    return db;
}
std::optional<std::string>& defaultURL() {
    static std::optional<std::string> url;
    return url;
}
std::filesystem::path& defaultServerCAFile() {
    static std::filesystem::path file;
    return file;
}
std::filesystem::path& defaultSnapshotFile() {
    static std::filesystem::path file;
    return file;
}
// The first setting that applies wins: a URL gives the REST backend, then a snapshot file gives
// that file, and otherwise the main bundle's snapshot is used.
std::shared_ptr<DatabaseBackend> backendFor(const std::optional<std::string>& url) {
    if (url) {
        if (defaultServerCAFile().empty()) return std::make_shared<RestDatabaseBackend>(*url);
        // A client of its own, so the private authority is trusted for this server only.
        auto configuration = net::URLSessionConfiguration::defaultConfiguration();
        configuration.timeoutIntervalForRequest = net::HttpGetClient::kReadTimeout;
        configuration.trustedCertificateAuthorityFile = defaultServerCAFile();
        return std::make_shared<RestDatabaseBackend>(*url,
                                                     net::HttpGetClient(std::move(configuration)).function());
    }
    if (!defaultSnapshotFile().empty())
        return std::make_shared<BundledSnapshotBackend>(defaultSnapshotFile());
    return BundledSnapshotBackend::fromMainBundle();
}

} // namespace

Database::Database(std::shared_ptr<DatabaseBackend> backend, std::filesystem::path cachePath)
    : m_backend(std::move(backend)), m_cachePath(std::move(cachePath)) {}

Database::~Database() {
    // The timer's block holds a weak pointer and would do nothing after this, but the run loop
    // would go on firing it.
    if (m_pollTimer) m_pollTimer->invalidate();
}

std::shared_ptr<Database> Database::database() {
    std::lock_guard lock(defaultMutex());
    auto& db = defaultDatabase();
    // The shared database is made at the first ask, from the defaults set by then. Holding the
    // lock throughout gives two simultaneous first callers the same instance.
    if (!db) db = create(backendFor(defaultURL()));
    return db;
}

void Database::setDefaultURL(std::optional<std::string> url,
                             std::filesystem::path trustedCertificateAuthorityFile) {
    std::shared_ptr<Database> db;
    {
        std::lock_guard lock(defaultMutex());
        defaultURL() = url;
        // The authority file belongs to the URL, so clearing the URL clears it as well.
        defaultServerCAFile() = url ? std::move(trustedCertificateAuthorityFile) : std::filesystem::path();
        db = defaultDatabase();
    }
    // When no shared database exists yet, the stored defaults are enough, as database() reads
    // them. An existing one is switched after the lock is released, because setBackend starts a
    // round of reads.
    if (db) db->setBackend(backendFor(url));
}

void Database::setDefaultSnapshotFile(const std::filesystem::path& file) {
    std::shared_ptr<Database> db;
    std::optional<std::string> url;
    {
        std::lock_guard lock(defaultMutex());
        defaultSnapshotFile() = file;
        db = defaultDatabase();
        url = defaultURL();
    }
    // While a URL is set, backendFor still chooses the REST backend, and the file matters only
    // once the URL is cleared.
    if (db) db->setBackend(backendFor(url));
}

std::shared_ptr<Database> Database::create(std::shared_ptr<DatabaseBackend> backend,
                                           std::filesystem::path cachePath) {
    // The object must be owned by a shared_ptr from the start: references use shared_from_this,
    // and reads and the timer use weak_from_this.
    return std::shared_ptr<Database>(new Database(std::move(backend), std::move(cachePath)));
}

std::filesystem::path Database::defaultCachePath() {
    return Sandbox::caches() / "RealtimeDatabase" / "cache.json";
}

bool Database::persistenceEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_persistence;
}

void Database::setPersistenceEnabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    // The new setting is stored either way; the warning tells that reads made before it followed
    // the old one.
    if (m_referenced && enabled != m_persistence)
        log::warning(
            "RealtimeDatabase: persistence changed after the first reference; it applies to later reads");
    m_persistence = enabled;
}

DatabaseReference Database::reference() {
    return referenceWithPath("");
}

DatabaseReference Database::referenceWithPath(const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        m_referenced = true;
    }
    auto normal = DatabasePath::normalize(path);
    // A bad path still yields a reference object, marked invalid by the false flag and given an
    // empty path, so callers need no null check.
    if (!normal) {
        log::error("RealtimeDatabase: a path holds a forbidden character; the reference will not deliver");
        return DatabaseReference(shared_from_this(), std::string(), false);
    }
    return DatabaseReference(shared_from_this(), *normal, true);
}

void Database::setBackend(std::shared_ptr<DatabaseBackend> backend) {
    {
        std::lock_guard lock(m_mutex);
        m_backend = std::move(backend);
    }
    // Observers, their last delivered data and the local writes survive the switch. A continuous
    // observer therefore hears from the new backend only if its data differs.
    refresh();
}

std::shared_ptr<DatabaseBackend> Database::backend() const {
    std::lock_guard lock(m_mutex);
    return m_backend;
}

void Database::goOffline() {
    std::lock_guard lock(m_mutex);
    // The flag is looked at when a read starts; one already handed to a backend still delivers its
    // answer.
    m_online = false;
}

void Database::goOnline() {
    {
        std::lock_guard lock(m_mutex);
        m_online = true;
    }
    refresh();
}

bool Database::isOnline() const {
    std::lock_guard lock(m_mutex);
    return m_online;
}

// Collects each distinct pair of path and range once, since a single answer reaches all observers
// of that pair: three observers of "a" without a range cost one read. The reads start after the
// lock is released because read() takes it again.
void Database::refresh() {
    std::vector<std::pair<std::string, std::optional<DatabaseKeyRange>>> reads;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [handle, observer] : m_observers) {
            std::pair<std::string, std::optional<DatabaseKeyRange>> wanted{observer.path, observer.range};
            if (std::find(reads.begin(), reads.end(), wanted) == reads.end())
                reads.push_back(std::move(wanted));
        }
    }
    for (const auto& [path, range] : reads)
        read(path, range);
}

void Database::setPollInterval(double seconds) {
    std::shared_ptr<Timer> old;
    {
        std::lock_guard lock(m_mutex);
        // The old timer is taken out under the lock and stopped outside it. An interval of zero or
        // less ends here, with polling off.
        old = std::move(m_pollTimer);
    }
    if (old) old->invalidate();
    if (seconds <= 0) return;
    // A strong pointer in the block would let the timer, which the database owns, keep the
    // database alive for good.
    std::weak_ptr<Database> weak = weak_from_this();
    auto timer = RunLoop::main().schedule(
        seconds,
        [weak] {
            if (auto self = weak.lock()) self->refresh();
        },
        seconds);
    std::lock_guard lock(m_mutex);
    m_pollTimer = std::move(timer);
}

std::size_t Database::observerCount() const {
    std::lock_guard lock(m_mutex);
    return m_observers.size();
}

// Gives null while persistence is off, which callers treat as having no cache. The caller holds
// m_mutex and must not use the pointer after releasing it, because a later call may replace the
// object.
DatabaseCache* Database::cacheLocked() {
    if (!m_persistence) return nullptr;
    if (m_cachePath.empty()) {
        // The default path lies inside the sandbox, so a change of sandbox generation needs a new
        // cache at the new place. An explicit path does not depend on it, and its cache is kept.
        if (!m_cache || m_cacheGeneration != Sandbox::generation()) {
            m_cacheGeneration = Sandbox::generation();
            m_cache = std::make_unique<DatabaseCache>(defaultCachePath());
        }
    } else if (!m_cache) {
        m_cache = std::make_unique<DatabaseCache>(m_cachePath);
    }
    return m_cache.get();
}

// Replays the local writes in the order they were made, so a later one overrides an earlier one. A
// write below the path replaces that part of the value; a write above it replaces the value whole.
// With path "a", a write of 2 to "a/b" sets member b to 2; with path "a/b", a write of {"b": 1} to
// "a" makes the value 1.
Value Database::applyWritesLocked(const std::string& path, Value value) const {
    for (const auto& write : m_writes) {
        if (DatabasePath::contains(path, write.path))
            DatabasePath::setValueAt(value, DatabasePath::relative(path, write.path), write.value);
        else if (DatabasePath::contains(write.path, path))
            value = DatabasePath::valueAt(write.value, DatabasePath::relative(write.path, path));
    }
    return value;
}

// True when a write contains the whole node, so its value is known without asking the backend. A
// write to a part of the node is not enough, as the rest would be unknown.
bool Database::writesCoverLocked(const std::string& path) const {
    for (const auto& write : m_writes)
        if (DatabasePath::contains(write.path, path)) return true;
    return false;
}

// Looks in both directions, unlike writesCoverLocked: a write to a part of the node also changes
// what must be delivered, so the backend's answer cannot be passed on as it is.
bool Database::writesTouchLocked(const std::string& path) const {
    for (const auto& write : m_writes)
        if (DatabasePath::contains(write.path, path) || DatabasePath::contains(path, write.path)) return true;
    return false;
}

void Database::read(const std::string& path, const std::optional<DatabaseKeyRange>& range) {
    std::shared_ptr<DatabaseBackend> backend;
    {
        std::lock_guard lock(m_mutex);
        // A backend that answers offline (the bundled snapshot) is asked while offline too: its
        // answers are not kept in the offline cache, so the cache could not stand in for it.
        if (m_online || (m_backend && m_backend->answersOffline())) backend = m_backend;
    }
    std::weak_ptr<Database> weak = weak_from_this();
    // Tells readResult whether a successful answer may go into the offline cache.
    const bool keep = !backend || !backend->answersOffline();
    auto answer = [weak, path, range, keep](DatabaseBackendResult result) {
        // A backend may answer on any thread, or before its call returns. Going through the main
        // queue gives both cases the same order and keeps callbacks from running inside read().
        // The weak pointer drops answers that arrive after the database is gone.
        dispatch::main().async([weak, path, range, keep, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->readResult(path, range, keep, std::move(result));
        });
    };
    if (!backend) {
        // Being offline takes the same road as a failed read, so the cache and the local writes
        // get their chance in readResult.
        answer({false, {}, "offline"});
        return;
    }
    if (range)
        backend->readKeyRange(path, *range, answer);
    else
        backend->readInPlace(path, answer);
}

// Settles what observers see, in falling order of preference: the backend's answer, the cached
// node, then local writes that cover the node. If none applies, value stays empty, nothing is
// delivered and the observers wait for a later read.
void Database::readResult(const std::string& path, const std::optional<DatabaseKeyRange>& range, bool keep,
                          DatabaseBackendResult result) {
    std::optional<Value> value;
    std::optional<DocumentNode> inPlace;
    {
        std::lock_guard lock(m_mutex);
        // The node can be passed on unbuilt only if nothing has to look inside it: no range to
        // select, no local write to merge and no cache to fill.
        if (result.ok && result.node && !range && !writesTouchLocked(path) && !(keep && cacheLocked())) {
            // Read in place: nothing to merge or keep, so the node is handed on unbuilt.
            inPlace = std::move(result.node);
        } else if (result.ok) {
            // The cache gets the value with the local writes already merged, as the observers see
            // it.
            value = applyWritesLocked(path, result.takeValue());
            // A range is only part of the node: it never stands for the node in the cache.
            if (auto cache = keep ? cacheLocked() : nullptr; cache && !range) cache->store(path, *value);
        } else if (auto cache = cacheLocked(); cache && cache->lookup(path)) {
            // The cache holds whole nodes, so a failed range read also looks up the whole node,
            // and the selection below cuts it down to the range.
            value = applyWritesLocked(path, *cache->lookup(path));
        } else if (writesCoverLocked(path)) {
            // Starting from null is fine here, because a write that covers the node replaces the
            // value entirely.
            value = applyWritesLocked(path, Value());
        }
        // Local writes may add or drop keys, so the range is taken again.
        if (value && range) value = range->select(*value);
    }
    if (inPlace) {
        deliver(range, DataSnapshot(path, std::move(*inPlace)));
        return;
    }
    if (!result.ok)
        log::warning("RealtimeDatabase: cannot read a node (" + result.error + ")" +
                     (value ? "; serving the offline cache" : "; waiting for the backend"));
    // One value shared by the observers' snapshots and the last-delivered record: a large
    // node (a catalogue) is held once however many observe it.
    if (value) deliver(range, DataSnapshot(path, std::make_shared<const Value>(std::move(*value))));
}

// Picks the callbacks under the lock and calls them after releasing it, so a callback may add or
// remove observers or write a value without deadlock.
void Database::deliver(const std::optional<DatabaseKeyRange>& range, DataSnapshot delivered) {
    const std::string& path = delivered.path();
    std::vector<DatabaseReference::SnapshotCallback> callbacks;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_observers.begin(); it != m_observers.end();) {
            auto& observer = it->second;
            // The range must match as well as the path: an answer for part of a node would look
            // like missing children to an observer of the whole node.
            if (observer.path != path || observer.range != range) {
                ++it;
                continue;
            }
            if (!observer.continuous) {
                // A one-time observer is erased before its callback runs, so a second answer for
                // the same path cannot call it again.
                callbacks.push_back(std::move(observer.callback));
                it = m_observers.erase(it);
                continue;
            }
            // A continuous observer is called for its first data and then only for changes, so
            // polling an unchanged node stays silent.
            if (!observer.lastDelivered || !observer.lastDelivered->sameData(delivered)) {
                observer.lastDelivered = delivered;
                callbacks.push_back(observer.callback);
            }
            ++it;
        }
    }
    for (auto& cb : callbacks)
        if (cb) cb(delivered);
}

DatabaseHandle Database::addObserver(const std::string& path, bool continuous,
                                     DatabaseReference::SnapshotCallback cb,
                                     std::optional<DatabaseKeyRange> range) {
    DatabaseHandle handle;
    {
        std::lock_guard lock(m_mutex);
        handle = m_nextHandle++;
        // The observer is registered before the read starts, or a quick answer could arrive and
        // find nobody to deliver to.
        m_observers[handle] = Observer{path, continuous, std::move(cb), std::nullopt, range};
    }
    read(path, range);
    return handle;
}

void Database::removeObserver(DatabaseHandle handle) {
    std::lock_guard lock(m_mutex);
    // An unknown or already removed handle matches nothing, so removing twice does no harm.
    m_observers.erase(handle);
}

void Database::removeAllObservers(const std::string& path) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        // Only the exact path matches, whatever the range; observers of nodes above or below it
        // stay.
        if (it->second.path == path)
            it = m_observers.erase(it);
        else
            ++it;
    }
}

// The value is added to m_writes, and reads lay it over whatever the backend returns. Observers
// learn of it through fresh reads, which merge it on the way, not through a direct call from here.
void Database::setValue(const std::string& path, const Value& written,
                        std::function<void(std::optional<ServiceError>)> completion) {
    Value value = DatabasePath::pruned(written);
    std::vector<std::pair<std::string, std::optional<DatabaseKeyRange>>> related;
    {
        std::lock_guard lock(m_mutex);
        m_writes.push_back({path, value});
        if (auto cache = cacheLocked()) {
            // Keep the cache in step with what observers will see.
            auto known = cache->lookup(path);
            if (known || writesCoverLocked(path)) cache->store(path, value);
        }
        for (const auto& [handle, observer] : m_observers)
            if (DatabasePath::contains(path, observer.path) || DatabasePath::contains(observer.path, path)) {
                std::pair<std::string, std::optional<DatabaseKeyRange>> wanted{observer.path, observer.range};
                if (std::find(related.begin(), related.end(), wanted) == related.end())
                    related.push_back(std::move(wanted));
            }
    }
    for (const auto& [p, range] : related)
        read(p, range);
    // The completion is queued rather than called at once, so it does not run inside setValue; it
    // gets no error.
    dispatch::main().async([completion] {
        if (completion) completion(std::nullopt);
    });
}

// Reads a node once without registering an observer. Unlike readResult, it does not turn to the
// cache or the local writes when the backend fails: the completion gets an error and a null
// snapshot at the asked path.
void Database::getData(const std::string& path,
                       std::function<void(std::optional<ServiceError>, const DataSnapshot&)> completion) {
    std::shared_ptr<DatabaseBackend> backend;
    {
        std::lock_guard lock(m_mutex);
        // A backend that answers offline (the bundled snapshot) is asked while offline too: its
        // answers are not kept in the offline cache, so the cache could not stand in for it.
        if (m_online || (m_backend && m_backend->answersOffline())) backend = m_backend;
    }
    std::weak_ptr<Database> weak = weak_from_this();
    const bool keep = !backend || !backend->answersOffline();
    auto answer = [weak, path, completion, keep](DatabaseBackendResult result) {
        dispatch::main().async([weak, path, completion, keep, result = std::move(result)]() mutable {
            auto self = weak.lock();
            // A database destroyed in the meantime is reported like a failed read, so the
            // completion is still called. The log line is left to real read failures.
            if (!result.ok || !self) {
                // Why, as a read for observers says it: the caller hears only that there is no value.
                if (!result.ok)
                    log::warning("RealtimeDatabase: cannot read " + path + " (" + result.error + ")");
                if (completion)
                    completion(
                        ServiceError{kErrorDomain, kErrorUnavailable, "The database cannot be reached."},
                        DataSnapshot(path, Value()));
                return;
            }
            Value value;
            std::optional<DocumentNode> inPlace;
            {
                // The lock covers just the merge and the cache store, and is gone before the
                // completion runs, so the completion may call the database again.
                std::lock_guard lock(self->m_mutex);
                if (result.node && !self->writesTouchLocked(path) && !(keep && self->cacheLocked())) {
                    // Read in place: nothing to merge or keep, so the node is handed on unbuilt.
                    inPlace = std::move(result.node);
                } else {
                    // The local writes are merged before storing, so a later offline read finds
                    // the same value that the caller gets now.
                    value = self->applyWritesLocked(path, result.takeValue());
                    if (auto cache = keep ? self->cacheLocked() : nullptr) cache->store(path, value);
                }
            }
            if (inPlace) {
                if (completion) completion(std::nullopt, DataSnapshot(path, std::move(*inPlace)));
                return;
            }
            // Handed over, not copied: a catalogue's node is large.
            if (completion) completion(std::nullopt, DataSnapshot(path, std::move(value)));
        });
    };
    if (!backend) {
        // With no backend to ask, the failure goes through the same lambda, so the completion
        // comes on the main queue here too.
        answer({false, {}, "offline"});
        return;
    }
    backend->readInPlace(path, answer);
}

} // namespace platform::services
