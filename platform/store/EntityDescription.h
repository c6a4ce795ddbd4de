#pragma once
// One entity of a model: a name, an optional parent entity, an abstract flag and its own
// attributes. A sub-entity has every attribute of its ancestors as well (ancestors' first,
// in declaration order), and its rows are also rows of every ancestor in fetches that
// include sub-entities. Abstract entities have no rows of their own.
//
// Built through ManagedObjectModel::addEntity; the inherited view (attributes(),
// subentities()) is filled in when the model is finalised.

#include "platform/store/AttributeDescription.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace platform::store {

class ManagedObjectModel;

class EntityDescription {
public:
    EntityDescription(std::string name, std::string parentName, bool isAbstract)
        : m_name(std::move(name)), m_parentName(std::move(parentName)), m_abstract(isAbstract) {}

    // Declares an attribute of this entity; returns the entity so calls can be chained.
    EntityDescription& addAttribute(const std::string& name, AttributeType type, bool indexed = false);

    const std::string& name() const { return m_name; }
    const std::string& parentName() const { return m_parentName; }
    bool isAbstract() const { return m_abstract; }
    const std::vector<AttributeDescription>& ownAttributes() const { return m_own; }

    // Available once the model is finalised.
    const EntityDescription* superentity() const { return m_parent; }
    // Every attribute, inherited ones first; an index here is an attribute's slot in objects.
    const std::vector<AttributeDescription>& attributes() const { return m_all; }
    const AttributeDescription* attribute(const std::string& name) const;
    // The slot of `name`, or -1.
    int attributeIndex(const std::string& name) const;
    // Direct sub-entities.
    const std::vector<const EntityDescription*>& subentities() const { return m_children; }
    // This entity and all its descendants, parents before children.
    std::vector<const EntityDescription*> selfAndDescendants() const;
    bool isKindOf(const EntityDescription& ancestor) const;

private:
    friend class ManagedObjectModel;
    std::string m_name;
    std::string m_parentName;
    bool m_abstract;
    std::vector<AttributeDescription> m_own;

    const EntityDescription* m_parent = nullptr;
    std::vector<AttributeDescription> m_all;
    std::map<std::string, int> m_index;
    std::vector<const EntityDescription*> m_children;
};

} // namespace platform::store
