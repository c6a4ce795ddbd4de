/*
 * Turns calls on a path into calls on the shared database, after checking that the reference can
 * be used. Navigation makes new references that carry the database along, and once a path has been
 * refused, everything derived from it stays refused, its root included. Observing through such a
 * reference is silently dropped, while getData() and setValue() report the failure through their
 * completion.
 */
#include "platform/services/DatabaseReference.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/Database.h"
#include "platform/services/DatabasePath.h"
#include "platform/services/DatabaseQuery.h"

namespace platform::services {

using namespace platform::foundation;

DatabaseReference::DatabaseReference(std::shared_ptr<Database> database, std::string path, bool valid)
    : m_database(std::move(database)), m_path(std::move(path)), m_valid(valid) {}

std::string DatabaseReference::key() const {
    return DatabasePath::lastKey(m_path);
}

DatabaseReference DatabaseReference::child(const std::string& path) const {
    auto normal = DatabasePath::normalize(path);
    // A refused child keeps this node's path, so path() and key() still name the parent and only
    // isValid() tells the two apart. A well-formed child of an already refused reference logs
    // nothing, as the bad path was logged when it was first met.
    if (!normal || !m_valid) {
        if (!normal)
            log::error("RealtimeDatabase: a child path holds a forbidden character; it will not deliver");
        return DatabaseReference(m_database, m_path, false);
    }
    return DatabaseReference(m_database, DatabasePath::join(m_path, *normal), true);
}

DatabaseReference DatabaseReference::parent() const {
    return DatabaseReference(m_database, DatabasePath::parent(m_path), m_valid);
}

DatabaseReference DatabaseReference::root() const {
    return DatabaseReference(m_database, "", m_valid);
}

DatabaseQuery DatabaseReference::queryOrderedByKey() const {
    return DatabaseQuery(*this);
}

void DatabaseReference::observeSingleEvent(DataEventType, SnapshotCallback callback) const {
    if (!isValid()) return;
    m_database->addObserver(m_path, false, std::move(callback));
}

DatabaseHandle DatabaseReference::observe(DataEventType, SnapshotCallback callback) const {
    if (!isValid()) return 0;
    return m_database->addObserver(m_path, true, std::move(callback));
}

void DatabaseReference::removeObserver(DatabaseHandle handle) const {
    // Needs a database but not a valid path, because the handle alone identifies the observer. The
    // 0 that observe() returns for a refused reference is ignored.
    if (m_database && handle != 0) m_database->removeObserver(handle);
}

void DatabaseReference::removeAllObservers() const {
    if (isValid()) m_database->removeAllObservers(m_path);
}

void DatabaseReference::getData(
    std::function<void(std::optional<ServiceError>, const DataSnapshot&)> completion) const {
    if (!isValid()) {
        dispatch::main().async([completion] {
            // Built from class constants, since m_database may be null here.
            if (completion)
                completion(ServiceError{Database::kErrorDomain, Database::kErrorInvalidPath,
                                        "The path is not valid."},
                           DataSnapshot());
        });
        return;
    }
    m_database->getData(m_path, std::move(completion));
}

void DatabaseReference::setValue(const Value& value,
                                 std::function<void(std::optional<ServiceError>)> completion) const {
    if (!isValid()) {
        dispatch::main().async([completion] {
            if (completion)
                completion(ServiceError{Database::kErrorDomain, Database::kErrorInvalidPath,
                                        "The path is not valid."});
        });
        return;
    }
    m_database->setValue(m_path, value, std::move(completion));
}

} // namespace platform::services
