#pragma once
// A place in the realtime database. References are cheap values; they keep their database
// alive. Every callback arrives on the main queue, on a later turn, never inside the call.

#include "platform/foundation/Value.h"
#include "platform/services/DataSnapshot.h"
#include "platform/services/ServiceError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::services {

class Database;
class DatabaseQuery;

enum class DataEventType { Value };

using DatabaseHandle = std::uint64_t; // 0 is never a handle

class DatabaseReference {
public:
    using SnapshotCallback = std::function<void(const DataSnapshot&)>;

    DatabaseReference() = default;
    DatabaseReference(std::shared_ptr<Database> database, std::string path, bool valid = true);

    std::string key() const;
    const std::string& path() const { return m_path; }
    // False for a reference made from a path with forbidden characters: it never delivers.
    bool isValid() const { return m_valid && m_database != nullptr; }
    std::shared_ptr<Database> database() const { return m_database; }

    DatabaseReference child(const std::string& path) const;
    DatabaseReference parent() const;
    DatabaseReference root() const;
    // A query over this node's children ordered by key (DatabaseQuery), no range yet.
    DatabaseQuery queryOrderedByKey() const;

    // One delivery of the node's value: the backend's answer, or the offline cache when the
    // backend cannot answer. With neither, the delivery waits until the database is back
    // online or refreshed.
    void observeSingleEvent(DataEventType type, SnapshotCallback callback) const;
    // The current value, then every change. Returns a handle for removeObserver.
    DatabaseHandle observe(DataEventType type, SnapshotCallback callback) const;
    void removeObserver(DatabaseHandle handle) const;
    // Removes the observers registered at this path (not those of other paths).
    void removeAllObservers() const;

    // A read that goes to the backend only: an error when it cannot answer.
    void getData(std::function<void(std::optional<ServiceError>, const DataSnapshot&)> completion) const;

    // A local write (null removes): observers of this path, its ancestors and descendants
    // are told. The write is not sent to a server.
    void setValue(const foundation::Value& value,
                  std::function<void(std::optional<ServiceError>)> completion = {}) const;

private:
    std::shared_ptr<Database> m_database;
    std::string m_path;
    bool m_valid = false;
};

} // namespace platform::services
