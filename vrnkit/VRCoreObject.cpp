/*
 * Gives entity classes access to a stored row and turns raw rows into objects of the class
 * registered for their entity. Fetched and inserted rows come back as raw pointers to the header's
 * templates, which pass them through wrap and its factory registry. Reads on a view without a row
 * give empty values, and writes on it return false. Store errors are logged here and reach callers
 * as false, null or the list that was returned.
 */
#include "vrnkit/VRCoreObject.h"

#include "platform/foundation/Log.h"

#include <map>
#include <mutex>

namespace vrnkit {

namespace log = platform::foundation::log;
using platform::foundation::Data;
using platform::foundation::Date;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {
// Function-local statics are built on first use, so a factory can be registered from another
// file's static initializer whatever the initialization order.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, VRCoreObject::Factory>& registry() {
    static std::map<std::string, VRCoreObject::Factory> r;
    return r;
}
} // namespace

Value VRCoreObject::valueForKey(const std::string& key) const {
    return m_object ? m_object->value(key) : Value();
}

// A view without a row returns false silently; the warning is logged only when the row rejects the
// key or value.
bool VRCoreObject::setValueForKey(const std::string& key, const Value& value) {
    if (!m_object) return false;
    std::string error;
    if (m_object->setValue(key, value, &error)) return true;
    log::warning("VRCoreObject: " + entityName() + "." + key + " not set: " + error);
    return false;
}

// An unset attribute and one whose value is not a date both give nullopt.
std::optional<Date> VRCoreObject::dateForKey(const std::string& key) const {
    Value v = valueForKey(key);
    if (auto d = v.asDate()) return *d;
    return std::nullopt;
}

Dictionary VRCoreObject::serializeIntoInfo() const {
    return m_object ? m_object->values() : Dictionary{};
}

Data VRCoreObject::archivedBytes(const std::string& key) const {
    return m_object ? m_object->archivedData(key) : Data{};
}

bool VRCoreObject::setArchivedBytes(const std::string& key, Data bytes) {
    if (!m_object) return false;
    std::string error;
    if (m_object->setArchivedData(key, std::move(bytes), &error)) return true;
    log::warning("VRCoreObject: " + entityName() + "." + key + " not archived: " + error);
    return false;
}

// Clearing goes through setValueForKey with a null value, so no archive of "nothing" is stored.
bool VRCoreObject::setArchivedObject(const std::string& key, const platform::foundation::Coding* object) {
    if (!object) return setValueForKey(key, Value());
    return setArchivedBytes(key, platform::foundation::KeyedArchiver::archivedDataWithRootObject(*object));
}

void VRCoreObject::logUnreadable(const std::string& key, const std::string& error) const {
    log::warning("VRCoreObject: " + entityName() + "." + key + " cannot be read: " + error);
}

// Registering the same entity name again replaces the earlier factory; views already made keep
// their class.
void VRCoreObject::registerEntityClass(const std::string& entityName, Factory factory) {
    std::lock_guard lock(registryMutex());
    registry()[entityName] = std::move(factory);
}

std::shared_ptr<VRCoreObject> VRCoreObject::wrap(ObjectPtr object) {
    if (!object) return nullptr;
    Factory factory;
    {
        // The factory is copied out and called after the lock is released. The mutex is not
        // recursive, so a factory that registered or wrapped something under the lock would
        // deadlock.
        std::lock_guard lock(registryMutex());
        auto it = registry().find(object->entity().name());
        if (it != registry().end()) factory = it->second;
    }
    if (factory) return factory(std::move(object));
    return std::make_shared<VRCoreObject>(std::move(object));
}

VRCoreObject::ObjectPtr VRCoreObject::insertObject(const ContextPtr& context, const std::string& entity,
                                                   const Dictionary& properties) {
    if (!context) {
        logFailure("inserting " + entity, "no context");
        return nullptr;
    }
    std::string error;
    auto object = context->insertNewObject(entity, properties, &error);
    if (!object) logFailure("inserting " + entity, error);
    return object;
}

// A failed fetch is only logged, so to the caller an empty list can mean either no matching rows
// or an error.
std::vector<VRCoreObject::ObjectPtr>
VRCoreObject::fetchObjects(const ContextPtr& context, const platform::store::FetchRequest& request) {
    if (!context) return {};
    std::string error;
    auto objects = context->fetch(request, &error);
    if (!error.empty()) logFailure("fetching " + request.entityName, error);
    return objects;
}

void VRCoreObject::logFailure(const std::string& what, const std::string& error) {
    log::warning("VRCoreObject: " + what + " failed: " + error);
}

void VRCoreObject::deleteFromContext() {
    if (!m_object) return;
    // The row may no longer belong to a context, in which case there is nothing to delete it from.
    if (auto context = m_object->managedObjectContext()) context->deleteObject(m_object);
}

} // namespace vrnkit
