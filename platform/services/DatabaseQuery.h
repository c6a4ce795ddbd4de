#pragma once
// A read of the children of one node ordered by key, limited to an inclusive key range
// (DatabaseKeyRange holds the order and the shape of the answer). The whole range comes in
// one read of the backend: a REST server is asked for the range alone. Queries are cheap
// values made from a reference; the callback arrives on the main queue, on a later turn.

#include "platform/services/DatabaseKeyRange.h"
#include "platform/services/DatabaseReference.h"

#include <memory>
#include <string>

namespace platform::services {

class DatabaseQuery {
public:
    DatabaseQuery() = default;
    explicit DatabaseQuery(DatabaseReference reference, DatabaseKeyRange range = {});

    const DatabaseReference& reference() const { return m_reference; }
    const DatabaseKeyRange& range() const { return m_range; }

    // The range starts at (ends at) this key, which is itself included.
    DatabaseQuery queryStartingAtValue(const std::string& key) const;
    DatabaseQuery queryEndingAtValue(const std::string& key) const;

    // One delivery of the children in the range: the backend's answer, or, when it cannot
    // answer, the range taken from the offline cache of the node. With neither, the
    // delivery waits until the database is back online or refreshed.
    void observeSingleEvent(DataEventType type, DatabaseReference::SnapshotCallback callback) const;

private:
    DatabaseReference m_reference;
    DatabaseKeyRange m_range;
};

} // namespace platform::services
