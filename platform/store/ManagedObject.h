#pragma once
// One row of an entity, as the context hands it out. Objects are shared: fetching a row
// that is already alive gives the same object. Values are read and written by attribute
// name; each write is converted by the attribute's kind (see AttributeDescription) and
// becomes durable at the context's next save.
//
// Main thread only, like the context that owns it.

#include "platform/foundation/Value.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectID.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::store {

class ManagedObjectContext;

class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
    struct Passkey {};

public:
    ManagedObject(Passkey, const EntityDescription& entity, ManagedObjectID id,
                  std::vector<foundation::Value> stored, std::weak_ptr<ManagedObjectContext> context);

    const EntityDescription& entity() const { return *m_entity; }
    const ManagedObjectID& objectID() const { return m_id; }
    // Null once the object was deleted and saved, rolled back out of existence, or its
    // context is gone.
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const;

    // The value of an attribute as its kind reads it (unset attributes read as empty, see
    // AttributeDescription). An unknown key reads as null and is logged.
    foundation::Value value(const std::string& key) const;
    // Whether the attribute holds a value (was written and not cleared).
    bool hasValue(const std::string& key) const;
    // Every attribute by name, as value() reads it.
    foundation::Dictionary values() const;
    // False, with a message, for an unknown key or a value the kind cannot hold; the
    // object is left unchanged then.
    bool setValue(const std::string& key, const foundation::Value& value, std::string* error = nullptr);
    bool setValues(const foundation::Dictionary& values, std::string* error = nullptr);

    // Archived attributes as their archive bytes, for objects archived with
    // KeyedArchiver::archivedDataWithRootObject and read back with unarchivedObject<T>.
    foundation::Data archivedData(const std::string& key) const;
    bool setArchivedData(const std::string& key, foundation::Data archive, std::string* error = nullptr);

    bool isInserted() const { return m_inserted; }
    bool isUpdated() const { return m_snapshot.has_value() && !m_deleted; }
    bool isDeleted() const { return m_deleted; }
    // An insert the context leaves out of its saves for now (setInsertHeldBack).
    bool isHeldBack() const { return m_inserted && m_heldBack; }
    bool hasChanges() const { return m_inserted || m_deleted || m_snapshot.has_value(); }

private:
    friend class ManagedObjectContext;
    bool setStored(int index, foundation::Value stored);
    const foundation::Value& stored(int index) const { return m_values[static_cast<size_t>(index)]; }

    const EntityDescription* m_entity;
    ManagedObjectID m_id;
    std::vector<foundation::Value> m_values; // stored forms, one slot per attribute
    // Values as last saved, kept from the first change until the next save or rollback.
    std::optional<std::vector<foundation::Value>> m_snapshot;
    std::weak_ptr<ManagedObjectContext> m_context;
    bool m_inserted = false;
    bool m_deleted = false;
    bool m_heldBack = false;
};

} // namespace platform::store
