#pragma once
// The working set of managed objects over one store file, in the manner of the phone's
// object contexts:
//   - insertNewObject makes a row object with initial values; deleteObject removes one;
//     setValue on an object changes it. All of that is pending until save().
//   - fetch() sees pending changes: inserted objects that match are included, deleted ones
//     are left out, and changed objects are matched and sorted by their current values.
//   - save() writes every pending insert, change and deletion in ONE transaction. When it
//     fails, the file keeps its previous durable state, the error is reported and the
//     changes stay pending (save again, or rollback() to drop them).
//   - A row fetched while its object is alive gives that same object (identity map).
//
// Threads: a context, its store and its objects belong to the main thread; nothing here
// locks. Background work hands plain values to the main queue instead of objects.

#include "platform/foundation/Value.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::store {

class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
    struct Passkey {};

public:
    using ObjectPtr = std::shared_ptr<ManagedObject>;

    // Opens the store file for `model` at `path` (created when missing; see PersistentStore
    // for damaged, newer and older files, and for reading only). nullptr with a message when
    // it cannot be opened. Over a read-only store every save fails and changes stay pending.
    static std::shared_ptr<ManagedObjectContext>
    open(std::shared_ptr<ManagedObjectModel> model, const std::filesystem::path& path,
         std::string* error = nullptr, PersistentStore::Mode mode = PersistentStore::Mode::ReadWrite);
    ManagedObjectContext(Passkey, std::unique_ptr<PersistentStore> store);
    ~ManagedObjectContext();

    const ManagedObjectModel& model() const { return m_store->model(); }
    PersistentStore& store() { return *m_store; }

    // A new object of a concrete entity with the given attribute values; nullptr (and a
    // message) for an unknown or abstract entity or a value its attribute cannot hold.
    ObjectPtr insertNewObject(const std::string& entityName, const foundation::Dictionary& values = {},
                              std::string* error = nullptr);

    // The matching objects in order. An unknown entity or key, a value of the wrong kind or
    // a read error gives an empty list and a message.
    std::vector<ObjectPtr> fetch(const FetchRequest& request, std::string* error = nullptr);
    // The object of `entityName` (or one of its sub-entities) whose "guid" equals `guid`.
    ObjectPtr fetchByGuid(const std::string& entityName, const std::string& guid,
                          std::string* error = nullptr);
    // Marks the object deleted; an object inserted since the last save simply goes away.
    void deleteObject(const ObjectPtr& object);

    // An inserted object held back is left out of every save (the other changes are written)
    // until it is released; a record whose files are still being written stays out of the
    // file that way, so a crash never leaves it stored without them. Ignored for objects
    // that are not pending inserts of this context.
    void setInsertHeldBack(const ObjectPtr& object, bool held);

    bool hasChanges() const { return !m_inserted.empty() || !m_updated.empty() || !m_deleted.empty(); }
    const std::vector<ObjectPtr>& insertedObjects() const { return m_inserted; }
    const std::vector<ObjectPtr>& updatedObjects() const { return m_updated; }
    const std::vector<ObjectPtr>& deletedObjects() const { return m_deleted; }

    bool save(std::string* error = nullptr);
    // Drops every pending change: inserted objects leave the context, changed objects get
    // their saved values back, deleted objects return.
    void rollback();
    // The same for the pending changes of the objects `which` picks; the others stay pending.
    void rollback(const std::function<bool(const ManagedObject&)>& which);

    // Called while save() writes, after each row, with the rows written and the total;
    // the transaction is open during the calls. For progress reports and diagnostics.
    void setSaveProgressHandler(std::function<void(std::size_t written, std::size_t total)> handler) {
        m_progress = std::move(handler);
    }

private:
    friend class ManagedObject;
    using Key = std::pair<const EntityDescription*, std::int64_t>;
    void objectDidChange(const ObjectPtr& object);
    ObjectPtr materialize(const EntityDescription& entity, PersistentStore::Row&& row);
    static void detach(ManagedObject& object);

    std::unique_ptr<PersistentStore> m_store;
    std::map<Key, std::weak_ptr<ManagedObject>> m_identity;
    std::vector<ObjectPtr> m_inserted;
    std::vector<ObjectPtr> m_updated;
    std::vector<ObjectPtr> m_deleted;
    std::uint64_t m_nextTemporaryID = 1;
    std::function<void(std::size_t, std::size_t)> m_progress;
};

} // namespace platform::store
