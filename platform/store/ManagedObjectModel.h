#pragma once
// A model declared in code: its name, its version and its entities.
//
//   auto model = std::make_shared<ManagedObjectModel>("CoreDataModels", 1);
//   model->addEntity("BaseObject", "", true).addAttribute("guid", AttributeType::String, true);
//   model->addEntity("ProjectDTO", "BaseObject").addAttribute("creationDate", AttributeType::Date);
//
// Bump the version whenever entities or attributes change. A store file of a higher version
// than the model is never opened (it belongs to a newer release). Adding entities and
// attributes migrates an existing file; removing or changing the kind of one is not
// supported by the lightweight migration.
//
// Names are code identifiers ([A-Za-z_][A-Za-z0-9_]*) and become table and column names;
// names starting with "Z_" are reserved for the store's own bookkeeping.

#include "platform/store/EntityDescription.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::store {

class ManagedObjectModel {
public:
    ManagedObjectModel(std::string name, int version) : m_name(std::move(name)), m_version(version) {}

    const std::string& name() const { return m_name; }
    int version() const { return m_version; }

    // `parentName` empty for a root entity. Parents may be declared after their children.
    // A model that gains entities after it was finalised is refused by finalize().
    EntityDescription& addEntity(const std::string& name, const std::string& parentName = "",
                                 bool isAbstract = false);

    // Resolves parents and inherited attributes and checks the model: unique entity names,
    // known parents without cycles, valid names, no attribute declared twice along one line
    // of inheritance. Idempotent; the store finalises the model it is given.
    bool finalize(std::string* error = nullptr);
    bool isFinalized() const { return m_finalized; }

    const EntityDescription* entity(const std::string& name) const;
    std::vector<const EntityDescription*> entities() const;

    // A stable digest of the entities, attributes and kinds (16 hex digits), kept in the
    // store file to recognise the model that wrote it.
    std::string hash() const;

    static bool isValidName(const std::string& name);

private:
    std::string m_name;
    int m_version;
    bool m_finalized = false;
    bool m_addedAfterFinalize = false;
    std::vector<std::unique_ptr<EntityDescription>> m_entities;
};

} // namespace platform::store
