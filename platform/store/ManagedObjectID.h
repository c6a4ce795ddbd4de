#pragma once
// Identity of a managed object: its entity and its row. An object inserted in a context
// has a temporary identity until the save that writes it, which gives it its row.

#include <cstdint>
#include <string>

namespace platform::store {

class ManagedObjectID {
public:
    ManagedObjectID() = default;
    static ManagedObjectID permanent(std::string entityName, std::int64_t rowID) {
        ManagedObjectID id;
        id.m_entity = std::move(entityName);
        id.m_row = rowID;
        return id;
    }
    static ManagedObjectID temporary(std::string entityName, std::uint64_t serial) {
        ManagedObjectID id;
        id.m_entity = std::move(entityName);
        id.m_temporary = serial;
        return id;
    }

    const std::string& entityName() const { return m_entity; }
    // 0 while temporary.
    std::int64_t rowID() const { return m_row; }
    bool isTemporaryID() const { return m_temporary != 0; }
    bool isValid() const { return !m_entity.empty(); }
    // "Entity/p12" or "Entity/t3": for logs and diagnostics.
    std::string description() const {
        return m_entity +
               (isTemporaryID() ? "/t" + std::to_string(m_temporary) : "/p" + std::to_string(m_row));
    }

    bool operator==(const ManagedObjectID&) const = default;

private:
    std::string m_entity;
    std::int64_t m_row = 0;
    std::uint64_t m_temporary = 0;
};

} // namespace platform::store
