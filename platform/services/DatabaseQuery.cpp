/*
 * Builds key-range reads on a database reference. Each bound is set on a copy of the range, so
 * calls chain in either order, a repeated bound replaces the earlier one, and the query they start
 * from stays unchanged.
 */
#include "platform/services/DatabaseQuery.h"

#include "platform/services/Database.h"

namespace platform::services {

DatabaseQuery::DatabaseQuery(DatabaseReference reference, DatabaseKeyRange range)
    : m_reference(std::move(reference)), m_range(std::move(range)) {}

DatabaseQuery DatabaseQuery::queryStartingAtValue(const std::string& key) const {
    DatabaseKeyRange range = m_range;
    range.start = key;
    return DatabaseQuery(m_reference, std::move(range));
}

DatabaseQuery DatabaseQuery::queryEndingAtValue(const std::string& key) const {
    DatabaseKeyRange range = m_range;
    range.end = key;
    return DatabaseQuery(m_reference, std::move(range));
}

void DatabaseQuery::observeSingleEvent(DataEventType, DatabaseReference::SnapshotCallback callback) const {
    // With an invalid reference no observer is added and the callback is dropped uncalled.
    if (!m_reference.isValid()) return;
    m_reference.database()->addObserver(m_reference.path(), false, std::move(callback), m_range);
}

} // namespace platform::services
