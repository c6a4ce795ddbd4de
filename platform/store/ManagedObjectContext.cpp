/*
 * Tracks live row objects over one store and carries their pending changes to it. An object with
 * pending work sits in exactly one of three lists (inserted, updated, deleted), and its own flags
 * and snapshot must change together with that membership. The identity map holds weak references
 * keyed by entity and row, so fetch() hands out an object that is still alive instead of a second
 * copy. fetch() merges store rows with the pending lists; save() writes the lists in one
 * transaction and changes object state only after the commit, while rollback() undoes them from
 * the snapshots.
 */
#include "platform/store/ManagedObjectContext.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace platform::store {

using foundation::Value;

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::open(std::shared_ptr<ManagedObjectModel> model,
                                                                 const std::filesystem::path& path,
                                                                 std::string* error,
                                                                 PersistentStore::Mode mode) {
    auto store = PersistentStore::open(std::move(model), path, error, mode);
    if (!store) return nullptr;
    // The context has to be owned by a shared_ptr, because the objects it creates take
    // weak_from_this() to find their way back to it.
    return std::make_shared<ManagedObjectContext>(Passkey{}, std::move(store));
}

ManagedObjectContext::ManagedObjectContext(Passkey, std::unique_ptr<PersistentStore> store)
    : m_store(std::move(store)) {}

// Only pending objects are visited. Any other object needs no step here, since its weak reference
// stops locking once the context is being destroyed.
ManagedObjectContext::~ManagedObjectContext() {
    // Objects may outlive their context; they keep their values but can no longer be saved.
    for (auto* list : {&m_inserted, &m_updated, &m_deleted})
        for (auto& object : *list)
            object->m_context.reset();
}

// Turns an object into a plain holder of its current values, with no pending state. It touches
// neither the lists nor the identity map, so callers take the object out of those themselves.
void ManagedObjectContext::detach(ManagedObject& object) {
    object.m_context.reset();
    object.m_inserted = false;
    object.m_deleted = false;
    object.m_heldBack = false;
    object.m_snapshot.reset();
}

ManagedObjectContext::ObjectPtr ManagedObjectContext::insertNewObject(const std::string& entityName,
                                                                      const foundation::Dictionary& values,
                                                                      std::string* error) {
    const EntityDescription* entity = model().entity(entityName);
    if (!entity || entity->isAbstract()) {
        if (error)
            *error = "cannot insert into " + std::string(entity ? "abstract" : "unknown") + " entity " +
                     entityName;
        return nullptr;
    }
    // The serial is used up even if the values are refused below. Serials start at 1 because a
    // temporary number of 0 marks an identity as not temporary.
    auto object = std::make_shared<ManagedObject>(ManagedObject::Passkey{}, *entity,
                                                  ManagedObjectID::temporary(entityName, m_nextTemporaryID++),
                                                  std::vector<Value>{}, weak_from_this());
    // Must be set before setValues: otherwise setStored would take a snapshot and put the new
    // object on the updated list, although it has no row to update.
    object->m_inserted = true;
    if (!object->setValues(values, error)) {
        object->m_context.reset();
        return nullptr;
    }
    m_inserted.push_back(object);
    return object;
}

// Called by setStored when it takes a snapshot, so every object in m_updated has one, and save()
// dereferences it without a check. A change to an object already marked deleted is not listed,
// because its row is going away; the snapshot still lets a rollback restore it.
void ManagedObjectContext::objectDidChange(const ObjectPtr& object) {
    if (!object->m_deleted && !object->m_inserted) m_updated.push_back(object);
}

// Holding back affects save() alone: the object stays in m_inserted, still makes hasChanges() true
// and still turns up in fetches.
void ManagedObjectContext::setInsertHeldBack(const ObjectPtr& object, bool held) {
    if (!object || !object->m_inserted || object->m_context.lock().get() != this) return;
    object->m_heldBack = held;
}

void ManagedObjectContext::deleteObject(const ObjectPtr& objectRef) {
    // `objectRef` may be an element of the lists edited below (a reference taken from
    // insertedObjects()): after the erase it would name another object, so a copy is used.
    const ObjectPtr object = objectRef;
    if (!object || object->m_context.lock().get() != this) {
        foundation::log::warning("Deleting an object that does not belong to this context was ignored");
        return;
    }
    auto erase = [&](std::vector<ObjectPtr>& list) {
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
    };
    // A pending insert has no row in the file, so nothing is left for save() to delete; the object
    // just leaves the context.
    if (object->m_inserted) {
        erase(m_inserted);
        detach(*object);
        return;
    }
    // A second delete must not add the object again, or save() would try to delete the same row
    // twice.
    if (object->m_deleted) return;
    object->m_deleted = true;
    erase(m_updated); // its saved values stay in the snapshot for a rollback
    m_deleted.push_back(object);
}

// Wraps a stored row in a new object and registers it, replacing an expired entry for the same row
// if there is one. The key uses the concrete entity the row was read from, not the entity named in
// the request, so a row maps to the same object whichever ancestor it is fetched through.
ManagedObjectContext::ObjectPtr ManagedObjectContext::materialize(const EntityDescription& entity,
                                                                  PersistentStore::Row&& row) {
    auto object = std::make_shared<ManagedObject>(ManagedObject::Passkey{}, entity,
                                                  ManagedObjectID::permanent(entity.name(), row.rowID),
                                                  std::move(row.values), weak_from_this());
    m_identity[{&entity, row.rowID}] = object;
    return object;
}

// Works in stages: check and convert the request, read each concrete target entity from the store,
// add the pending objects that match, then sort and cut to the limit. Any failure returns an empty
// list, even if earlier targets already gave rows.
std::vector<ManagedObjectContext::ObjectPtr> ManagedObjectContext::fetch(const FetchRequest& request,
                                                                         std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return std::vector<ObjectPtr>{};
    };
    const EntityDescription* entity = model().entity(request.entityName);
    if (!entity) return fail("unknown entity " + request.entityName);

    struct Condition {
        std::string key;
        Value value;
    };
    std::vector<Condition> conditions;
    // Values are converted once, using the requested entity's attributes. That holds for every
    // target, because descendants inherit copies of the same attribute descriptions.
    for (const auto& [key, value] : request.predicate) {
        const AttributeDescription* attribute = entity->attribute(key);
        if (!attribute) return fail("entity " + entity->name() + " has no attribute \"" + key + "\"");
        if (!attribute->isComparable()) return fail("archived attribute \"" + key + "\" cannot be compared");
        std::string message;
        auto stored = attribute->storedValue(value, &message);
        if (!stored) return fail(message);
        conditions.push_back({key, std::move(*stored)});
    }
    for (const auto& sort : request.sortDescriptors) {
        const AttributeDescription* attribute = entity->attribute(sort.key);
        if (!attribute) return fail("entity " + entity->name() + " has no attribute \"" + sort.key + "\"");
        if (!attribute->isSortable())
            return fail("archived attribute \"" + sort.key + "\" cannot be sorted on");
    }

    std::vector<const EntityDescription*> targets = request.includesSubentities
                                                        ? entity->selfAndDescendants()
                                                        : std::vector<const EntityDescription*>{entity};
    auto isTarget = [&](const EntityDescription* e) {
        return std::find(targets.begin(), targets.end(), e) != targets.end();
    };
    // With pending changes, stored rows may be overtaken by live objects, so the limit is
    // applied after merging them.
    const std::size_t storeLimit = hasChanges() ? 0 : request.fetchLimit;

    std::vector<ObjectPtr> results;
    for (const EntityDescription* target : targets) {
        if (target->isAbstract()) continue;
        std::vector<PersistentStore::Condition> storeConditions;
        for (const auto& c : conditions)
            storeConditions.push_back({target->attributeIndex(c.key), c.value});
        std::vector<PersistentStore::Order> order;
        for (const auto& s : request.sortDescriptors)
            order.push_back({target->attributeIndex(s.key), s.ascending});
        std::vector<PersistentStore::Row> rows;
        std::string message;
        if (!m_store->select(*target, storeConditions, order, storeLimit, rows, &message))
            return fail(message);
        for (auto& row : rows) {
            // A live object takes precedence over the row just read, whose values are then
            // dropped. Objects with changes are skipped here because the pass over m_updated and
            // m_inserted below adds them if they match; adding them here too would list an updated
            // object twice.
            auto it = m_identity.find({target, row.rowID});
            if (it != m_identity.end()) {
                if (auto alive = it->second.lock()) {
                    // Changed and deleted objects are judged by their live state below.
                    if (!alive->hasChanges()) results.push_back(std::move(alive));
                    continue;
                }
            }
            // Reached when the row was never fetched or its earlier object has since been
            // released.
            results.push_back(materialize(*target, std::move(row)));
        }
    }
    auto matches = [&](const ManagedObject& object) {
        for (const auto& c : conditions)
            if (AttributeDescription::compareStored(object.stored(object.m_entity->attributeIndex(c.key)),
                                                    c.value) != 0)
                return false;
        return true;
    };
    // An updated object is tested by its current values, so it can appear although its stored row
    // did not match, or be missing although it did. m_deleted is not visited, which is what leaves
    // deleted objects out.
    for (const auto* list : {&m_updated, &m_inserted})
        for (const auto& object : *list)
            if (isTarget(object->m_entity) && matches(*object)) results.push_back(object);

    // Sort keys first; ties keep saved rows before new ones, each in the order they were written.
    auto compare = [&](const ObjectPtr& a, const ObjectPtr& b) {
        // The first key that differs decides; later keys are looked at only on a tie.
        for (const auto& s : request.sortDescriptors) {
            int c = AttributeDescription::compareStored(a->stored(a->m_entity->attributeIndex(s.key)),
                                                        b->stored(b->m_entity->attributeIndex(s.key)));
            if (c != 0) return s.ascending ? c < 0 : c > 0;
        }
        return false;
    };
    // The store gives its rows in order already: with nothing pending, one look confirms it.
    if (!std::is_sorted(results.begin(), results.end(), compare))
        std::stable_sort(results.begin(), results.end(), compare);
    // The store's limit applies to each target separately: with a limit of 10 and three concrete
    // targets, up to 30 objects can arrive here, and only after the common sort are the first 10
    // known.
    if (request.fetchLimit > 0 && results.size() > request.fetchLimit) results.resize(request.fetchLimit);

    // Forget identities whose objects are gone.
    for (auto it = m_identity.begin(); it != m_identity.end();)
        it = it->second.expired() ? m_identity.erase(it) : std::next(it);
    return results;
}

// Null means either no match or a failed fetch, for example when the entity has no "guid"
// attribute; only the error text tells them apart, and it is written only on failure.
ManagedObjectContext::ObjectPtr ManagedObjectContext::fetchByGuid(const std::string& entityName,
                                                                  const std::string& guid,
                                                                  std::string* error) {
    FetchRequest request(entityName);
    request.where("guid", guid);
    request.fetchLimit = 1;
    auto results = fetch(request, error);
    return results.empty() ? nullptr : results.front();
}

bool ManagedObjectContext::save(std::string* error) {
    std::vector<ObjectPtr> inserting, heldBack;
    for (const auto& object : m_inserted)
        (object->m_heldBack ? heldBack : inserting).push_back(object);
    // With nothing but held-back inserts pending this is a success without a transaction, and
    // those inserts stay pending.
    if (inserting.empty() && m_updated.empty() && m_deleted.empty()) return true;
    std::string message;
    // For failures between begin and commit: undoes the rows written so far. The lists, flags and
    // snapshots have not been touched by then, so the same changes can be saved again.
    auto fail = [&]() {
        m_store->rollbackTransaction();
        message = "Saving the store failed: " + message;
        foundation::log::error(message);
        if (error) *error = message;
        return false;
    };
    const std::size_t total = inserting.size() + m_updated.size() + m_deleted.size();
    std::size_t written = 0;
    auto progress = [&] {
        ++written;
        if (m_progress) m_progress(written, total);
    };

    if (!m_store->beginTransaction(&message)) {
        message = "Saving the store failed: " + message;
        foundation::log::error(message);
        if (error) *error = message;
        return false;
    }
    for (const auto& object : m_deleted) {
        if (!m_store->deleteRow(*object->m_entity, object->m_id.rowID(), &message)) return fail();
        progress();
    }
    for (const auto& object : m_updated) {
        // Lists the slots that differ from the last saved values. With a snapshot of {1, 5} and
        // current values {1, 7} that is just slot 1; the list is empty if every change was
        // reverted.
        std::vector<int> changed;
        for (size_t i = 0; i < object->m_values.size(); ++i) {
            const Value& before = (*object->m_snapshot)[i];
            const Value& now = object->m_values[i];
            if (!(before == now)) changed.push_back(static_cast<int>(i));
        }
        if (!m_store->updateRow(*object->m_entity, object->m_id.rowID(), object->m_values, changed, &message))
            return fail();
        progress();
    }
    // Row numbers are set aside, in the same order as `inserting`, instead of going straight into
    // the objects; after a failed save the objects must still have their temporary identities.
    std::vector<std::int64_t> newRows;
    newRows.reserve(inserting.size());
    for (const auto& object : inserting) {
        auto row = m_store->insertRow(*object->m_entity, object->m_values, &message);
        if (!row) return fail();
        newRows.push_back(*row);
        progress();
    }
    if (!m_store->commitTransaction(&message)) {
        message = "Saving the store failed: " + message;
        foundation::log::error(message);
        if (error) *error = message;
        return false;
    }

    // Durable now: only from here on do the objects take their new state.
    for (const auto& object : m_deleted) {
        // The entry goes before detach so that the map no longer leads to an object that has left
        // the context.
        m_identity.erase({object->m_entity, object->m_id.rowID()});
        detach(*object);
    }
    for (const auto& object : m_updated)
        object->m_snapshot.reset();
    for (size_t i = 0; i < inserting.size(); ++i) {
        auto& object = inserting[i];
        object->m_id = ManagedObjectID::permanent(object->m_entity->name(), newRows[i]);
        object->m_inserted = false;
        // From here on a fetch that reads this row finds the inserted object itself instead of
        // building another one.
        m_identity[{object->m_entity, newRows[i]}] = object;
    }
    m_inserted = std::move(heldBack);
    m_updated.clear();
    m_deleted.clear();
    return true;
}

void ManagedObjectContext::rollback() {
    rollback([](const ManagedObject&) { return true; });
}

// Picked objects are moved out of their list before their state is changed, and the returned
// vector keeps them alive meanwhile. `which` runs while the list is being edited, so it must not
// insert, change or delete objects of this context.
void ManagedObjectContext::rollback(const std::function<bool(const ManagedObject&)>& which) {
    auto take = [&](std::vector<ObjectPtr>& list) {
        std::vector<ObjectPtr> taken;
        std::erase_if(list, [&](const ObjectPtr& object) {
            if (!which(*object)) return false;
            taken.push_back(object);
            return true;
        });
        return taken;
    };
    for (auto& object : take(m_inserted))
        detach(*object);
    for (auto* list : {&m_updated, &m_deleted})
        for (auto& object : take(*list)) {
            // An object deleted without ever being changed has no snapshot, and its values are
            // already the saved ones. The reset that follows is still needed after the move,
            // because a moved-from optional remains engaged.
            if (object->m_snapshot) object->m_values = std::move(*object->m_snapshot);
            object->m_snapshot.reset();
            object->m_deleted = false;
        }
}

} // namespace platform::store
