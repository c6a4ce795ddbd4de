/*
 * Reads and writes one row object's attributes by name. Each key is resolved to a slot through the
 * entity, and the slot holds the value in stored form; reads translate it back with the
 * attribute's readValue, and writes through setValue and setValues convert it with storedValue
 * first. Every write ends in setStored, which alone decides whether something changed, keeps the
 * last saved values and tells the context.
 */
#include "platform/store/ManagedObject.h"

#include "platform/foundation/Log.h"
#include "platform/store/ManagedObjectContext.h"

namespace platform::store {

using foundation::Value;

ManagedObject::ManagedObject(Passkey, const EntityDescription& entity, ManagedObjectID id,
                             std::vector<Value> stored, std::weak_ptr<ManagedObjectContext> context)
    : m_entity(&entity), m_id(std::move(id)), m_values(std::move(stored)), m_context(std::move(context)) {
    // A new insert arrives with an empty vector, so this gives it one null slot per attribute.
    // stored() and values() index without a bounds check and rely on this length.
    m_values.resize(entity.attributes().size());
}

std::shared_ptr<ManagedObjectContext> ManagedObject::managedObjectContext() const {
    return m_context.lock();
}

Value ManagedObject::value(const std::string& key) const {
    int i = m_entity->attributeIndex(key);
    if (i < 0) {
        foundation::log::warning("Entity " + m_entity->name() + " has no attribute \"" + key + "\"");
        return Value();
    }
    return m_entity->attributes()[static_cast<size_t>(i)].readValue(stored(i));
}

bool ManagedObject::hasValue(const std::string& key) const {
    int i = m_entity->attributeIndex(key);
    return i >= 0 && !stored(i).isNull();
}

foundation::Dictionary ManagedObject::values() const {
    foundation::Dictionary out;
    const auto& attributes = m_entity->attributes();
    for (size_t i = 0; i < attributes.size(); ++i)
        out[attributes[i].name()] = attributes[i].readValue(m_values[i]);
    return out;
}

// True means the value was accepted, not that it differed: setStored's own result is dropped here.
bool ManagedObject::setValue(const std::string& key, const Value& value, std::string* error) {
    int i = m_entity->attributeIndex(key);
    if (i < 0) {
        if (error) *error = "entity " + m_entity->name() + " has no attribute \"" + key + "\"";
        return false;
    }
    auto converted = m_entity->attributes()[static_cast<size_t>(i)].storedValue(value, error);
    if (!converted) return false;
    setStored(i, std::move(*converted));
    return true;
}

bool ManagedObject::setValues(const foundation::Dictionary& values, std::string* error) {
    // All or nothing: check every value before changing any.
    std::vector<std::pair<int, Value>> converted;
    for (const auto& [key, value] : values) {
        int i = m_entity->attributeIndex(key);
        if (i < 0) {
            if (error) *error = "entity " + m_entity->name() + " has no attribute \"" + key + "\"";
            return false;
        }
        auto stored = m_entity->attributes()[static_cast<size_t>(i)].storedValue(value, error);
        if (!stored) return false;
        converted.emplace_back(i, std::move(*stored));
    }
    for (auto& [i, stored] : converted)
        setStored(i, std::move(stored));
    return true;
}

foundation::Data ManagedObject::archivedData(const std::string& key) const {
    int i = m_entity->attributeIndex(key);
    if (i < 0 || m_entity->attributes()[static_cast<size_t>(i)].type() != AttributeType::Archived) return {};
    // An unset slot holds no data, so asData() is dereferenced only after isData(); the caller
    // gets empty bytes for an unset attribute as well as for an unknown or non-archived one.
    const Value& v = stored(i);
    return v.isData() ? *v.asData() : foundation::Data();
}

bool ManagedObject::setArchivedData(const std::string& key, foundation::Data archive, std::string* error) {
    int i = m_entity->attributeIndex(key);
    if (i < 0 || m_entity->attributes()[static_cast<size_t>(i)].type() != AttributeType::Archived) {
        if (error) *error = "entity " + m_entity->name() + " has no archived attribute \"" + key + "\"";
        return false;
    }
    setStored(i, Value(std::move(archive)));
    return true;
}

// Returns whether the slot changed. The snapshot is copied before the slot is overwritten, and
// only on the first change: going from 1 to 2 and back to 1 keeps the snapshot with 1, so the
// object still counts as updated, though save() then finds no differing slot.
bool ManagedObject::setStored(int index, Value stored) {
    Value& slot = m_values[static_cast<size_t>(index)];
    if (slot == stored) return false;
    // Inserted objects are written whole by the save; saved ones remember what they were.
    if (!m_inserted && !m_snapshot) {
        m_snapshot = m_values;
        // Runs once per snapshot, which keeps the object from being listed twice in the context.
        // The context's list holds a strong reference, so a changed object lives on until save or
        // rollback even if its user lets go of it.
        if (auto context = m_context.lock()) context->objectDidChange(shared_from_this());
    }
    slot = std::move(stored);
    return true;
}

} // namespace platform::store
