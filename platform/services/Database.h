#pragma once
// The hosted realtime database client: a tree of JSON nodes read through a backend (the
// snapshot that ships with the app, or a REST server), single and continuous observation,
// local writes, and offline persistence of every path read (a JSON file in
// Library/Caches/RealtimeDatabase, served when the backend cannot answer).
//
// Deliveries run on the main queue, on a later turn than the call that asked. Continuous
// observers hear the first value and then each change (refresh(), local writes); a value
// equal to the one last delivered is not repeated.

#include "platform/foundation/Value.h"
#include "platform/services/DatabaseBackend.h"
#include "platform/services/DatabaseKeyRange.h"
#include "platform/services/DatabaseReference.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {
class Timer;
}

namespace platform::services {

class DatabaseCache;

class Database : public std::enable_shared_from_this<Database> {
public:
    static constexpr const char* kErrorDomain = "RealtimeDatabase";
    enum ErrorCode { kErrorUnavailable = 1, kErrorInvalidPath = 2 };

    // The app's database. Its backend is the REST server named by setDefaultURL, or else
    // the bundled snapshot; its cache follows the sandbox root.
    static std::shared_ptr<Database> database();
    // Host setting: a REST server for the default database (nullopt: the bundled snapshot).
    // Takes effect at once when the default database already exists. With a PEM file of
    // authorities, that server's certificate is checked against them instead of the
    // system's trusted roots (a server with a private CA).
    static void setDefaultURL(std::optional<std::string> url,
                              std::filesystem::path trustedCertificateAuthorityFile = {});
    // Host setting: a JSON snapshot file read instead of the bundled one (an empty path
    // returns to the bundled snapshot); a REST server set with setDefaultURL comes first.
    static void setDefaultSnapshotFile(const std::filesystem::path& file);
    // A separate database; an empty cache path keeps the cache in the current sandbox.
    static std::shared_ptr<Database> create(std::shared_ptr<DatabaseBackend> backend,
                                            std::filesystem::path cachePath = {});
    static std::filesystem::path defaultCachePath();

    // Offline persistence. Set it before the first reference is made, as the app does.
    bool persistenceEnabled() const;
    void setPersistenceEnabled(bool enabled);

    DatabaseReference reference();
    DatabaseReference referenceWithPath(const std::string& path);

    void setBackend(std::shared_ptr<DatabaseBackend> backend);
    std::shared_ptr<DatabaseBackend> backend() const;

    // Offline, reads are served from the cache alone; going online retries waiting reads.
    void goOffline();
    void goOnline();
    bool isOnline() const;
    // Reads again every path that has observers; changed values are delivered.
    void refresh();
    // Refreshes every `seconds` on the run-loop clock, so observers follow a server's
    // changes (0 stops). The bundled snapshot never changes and needs none.
    void setPollInterval(double seconds);

    std::size_t observerCount() const;

    // Used by DatabaseReference.
    // With a key range, the observer hears the node's children in that range
    // (DatabaseQuery).
    DatabaseHandle addObserver(const std::string& path, bool continuous,
                               DatabaseReference::SnapshotCallback cb,
                               std::optional<DatabaseKeyRange> range = std::nullopt);
    void removeObserver(DatabaseHandle handle);
    void removeAllObservers(const std::string& path);
    void setValue(const std::string& path, const foundation::Value& value,
                  std::function<void(std::optional<ServiceError>)> completion);
    void getData(const std::string& path,
                 std::function<void(std::optional<ServiceError>, const DataSnapshot&)> completion);

    ~Database();

private:
    struct Observer {
        std::string path;
        bool continuous = false;
        DatabaseReference::SnapshotCallback callback;
        std::optional<DataSnapshot> lastDelivered;
        std::optional<DatabaseKeyRange> range;
    };
    struct Write {
        std::string path;
        foundation::Value value;
    };

    Database(std::shared_ptr<DatabaseBackend> backend, std::filesystem::path cachePath);
    void read(const std::string& path, const std::optional<DatabaseKeyRange>& range = std::nullopt);
    // `keep`: whether the offline cache records the answer (not for a backend that answers
    // offline itself).
    void readResult(const std::string& path, const std::optional<DatabaseKeyRange>& range, bool keep,
                    DatabaseBackendResult result);
    foundation::Value applyWritesLocked(const std::string& path, foundation::Value value) const;
    bool writesCoverLocked(const std::string& path) const;
    // Whether a local write lies on, above or below `path` (its answer must be merged with it).
    bool writesTouchLocked(const std::string& path) const;
    DatabaseCache* cacheLocked();
    void deliver(const std::optional<DatabaseKeyRange>& range, DataSnapshot delivered);

    mutable std::mutex m_mutex;
    std::shared_ptr<DatabaseBackend> m_backend;
    std::filesystem::path m_cachePath; // empty: follows the sandbox
    std::unique_ptr<DatabaseCache> m_cache;
    std::uint64_t m_cacheGeneration = ~0ull;
    bool m_persistence = false;
    bool m_online = true;
    bool m_referenced = false;
    std::map<DatabaseHandle, Observer> m_observers;
    DatabaseHandle m_nextHandle = 1;
    std::vector<Write> m_writes;
    std::shared_ptr<foundation::Timer> m_pollTimer;
};

} // namespace platform::services
