#pragma once
// The base of every stored entity class: a thin typed view over one row of the object
// store. The row keeps the values; any number of these views may stand over one row.
//
// Entity classes name their entity with a static `kEntityName` and register a factory,
// so that a fetch over a parent entity hands out each row as the class of its own
// entity (a collage row fetched as a project comes back as the collage class):
//
//   struct ProjectDTO : vrnkit::VRCoreObject {
//       static constexpr const char* kEntityName = "ProjectDTO";
//       using VRCoreObject::VRCoreObject;
//   };
//   VRCoreObject::registerEntityClass<ProjectDTO>();
//   auto dto = VRCoreObject::insertIntoContext<ProjectDTO>(context, {{"guid", UUID::uuidString()}});
//
// Main thread only, like the context.

#include "platform/foundation/Coding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Value.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrnkit {

class VRCoreObject {
public:
    using ObjectPtr = std::shared_ptr<platform::store::ManagedObject>;
    using ContextPtr = std::shared_ptr<platform::store::ManagedObjectContext>;
    using SearchHandler = std::function<void(platform::store::FetchRequest&)>;
    using Factory = std::function<std::shared_ptr<VRCoreObject>(ObjectPtr)>;

    // The view keeps the row's context (and with it the model the row refers to) alive.
    explicit VRCoreObject(ObjectPtr object)
        : m_object(std::move(object)), m_context(m_object ? m_object->managedObjectContext() : nullptr) {}
    virtual ~VRCoreObject() = default;

    const ObjectPtr& managedObject() const { return m_object; }
    ContextPtr managedObjectContext() const { return m_object ? m_object->managedObjectContext() : nullptr; }
    std::string entityName() const { return m_object ? m_object->entity().name() : std::string(); }
    bool isDeleted() const { return !m_object || m_object->isDeleted(); }

    // ---- typed attribute access (unset attributes read as empty, zero or false)
    platform::foundation::Value valueForKey(const std::string& key) const;
    // False (and a logged warning) for an unknown key or a value the attribute cannot hold.
    bool setValueForKey(const std::string& key, const platform::foundation::Value& value);
    std::string stringForKey(const std::string& key) const { return valueForKey(key).toString(); }
    std::int64_t integerForKey(const std::string& key) const { return valueForKey(key).toInt(); }
    double doubleForKey(const std::string& key) const { return valueForKey(key).toDouble(); }
    float floatForKey(const std::string& key) const {
        return static_cast<float>(valueForKey(key).toDouble());
    }
    bool boolForKey(const std::string& key) const { return valueForKey(key).toBool(); }
    std::optional<platform::foundation::Date> dateForKey(const std::string& key) const;
    std::string guid() const { return stringForKey("guid"); }
    // Every attribute by name.
    platform::foundation::Dictionary serializeIntoInfo() const;

    // Archived attributes holding one object or an array of objects (classes registered
    // with KeyedUnarchiver). A missing or unreadable archive reads as nothing.
    template <class T> std::shared_ptr<T> archivedObjectForKey(const std::string& key) const {
        auto data = archivedBytes(key);
        if (data.empty()) return nullptr;
        std::string error;
        auto object = platform::foundation::KeyedUnarchiver::unarchivedObject<T>(data, &error);
        if (!object) logUnreadable(key, error);
        return object;
    }
    template <class T> std::vector<std::shared_ptr<T>> archivedObjectsForKey(const std::string& key) const {
        auto data = archivedBytes(key);
        if (data.empty()) return {};
        std::string error;
        auto list = platform::foundation::KeyedUnarchiver::unarchivedObjects<T>(data, &error);
        if (!list) {
            logUnreadable(key, error);
            return {};
        }
        return *list;
    }
    // A null object clears the attribute.
    bool setArchivedObject(const std::string& key, const platform::foundation::Coding* object);
    template <class T>
    bool setArchivedObjects(const std::string& key, const std::vector<std::shared_ptr<T>>& objects) {
        return setArchivedBytes(key,
                                platform::foundation::KeyedArchiver::archivedDataWithRootObjects(objects));
    }

    // ---- entity classes
    static void registerEntityClass(const std::string& entityName, Factory factory);
    template <class T> static void registerEntityClass() {
        registerEntityClass(T::kEntityName, [](ObjectPtr o) { return std::make_shared<T>(std::move(o)); });
    }
    // The row as the class registered for its entity, or a plain VRCoreObject.
    static std::shared_ptr<VRCoreObject> wrap(ObjectPtr object);
    template <class T> static std::shared_ptr<T> wrapAs(ObjectPtr object) {
        if (!object) return nullptr;
        if (auto typed = std::dynamic_pointer_cast<T>(wrap(object))) return typed;
        return std::make_shared<T>(std::move(object));
    }

    // ---- operations per entity class
    template <class T> static platform::store::FetchRequest fetchRequest() {
        return platform::store::FetchRequest(T::kEntityName);
    }
    // A new row of T's entity with the given attribute values; nullptr (logged) on failure.
    template <class T>
    static std::shared_ptr<T> insertIntoContext(const ContextPtr& context,
                                                const platform::foundation::Dictionary& properties) {
        return wrapAs<T>(insertObject(context, T::kEntityName, properties));
    }
    // All rows of T's entity in the order of `sortDescriptors`; the handler may adjust the
    // request first (predicate, sub-entities).
    template <class T>
    static std::vector<std::shared_ptr<T>>
    readUsing(const ContextPtr& context, const std::vector<platform::store::SortDescriptor>& sortDescriptors,
              const SearchHandler& searchHandler = {}) {
        auto request = fetchRequest<T>();
        request.sortDescriptors = sortDescriptors;
        if (searchHandler) searchHandler(request);
        return wrapAll<T>(fetchObjects(context, request));
    }
    // Rows whose attributes equal every given value, in no particular order.
    template <class T>
    static std::vector<std::shared_ptr<T>> read(const platform::foundation::Dictionary& properties,
                                                const ContextPtr& context) {
        auto request = fetchRequest<T>();
        for (auto& [k, v] : properties)
            request.where(k, v);
        return wrapAll<T>(fetchObjects(context, request));
    }
    template <class T>
    static std::shared_ptr<T> readByGuid(const std::string& guid, const ContextPtr& context) {
        if (!context) return nullptr;
        std::string error;
        auto object = context->fetchByGuid(T::kEntityName, guid, &error);
        if (!error.empty()) logFailure("reading by guid", error);
        return object ? wrapAs<T>(object) : nullptr;
    }

    // Deletes the row from its context (durable at the next save).
    void deleteFromContext();

protected:
    platform::foundation::Data archivedBytes(const std::string& key) const;
    bool setArchivedBytes(const std::string& key, platform::foundation::Data bytes);

private:
    template <class T> static std::vector<std::shared_ptr<T>> wrapAll(std::vector<ObjectPtr> objects) {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(objects.size());
        for (auto& o : objects)
            out.push_back(wrapAs<T>(std::move(o)));
        return out;
    }
    static ObjectPtr insertObject(const ContextPtr& context, const std::string& entity,
                                  const platform::foundation::Dictionary& properties);
    static std::vector<ObjectPtr> fetchObjects(const ContextPtr& context,
                                               const platform::store::FetchRequest& request);
    static void logFailure(const std::string& what, const std::string& error);
    void logUnreadable(const std::string& key, const std::string& error) const;

    ObjectPtr m_object;
    ContextPtr m_context;
};

} // namespace vrnkit
