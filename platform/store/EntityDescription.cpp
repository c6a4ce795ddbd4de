/*
 * Looks up attributes by name and walks the entity tree; addAttribute appends to m_own, whereas
 * lookups read m_index and m_all.
 */
#include "platform/store/EntityDescription.h"

namespace platform::store {

EntityDescription& EntityDescription::addAttribute(const std::string& name, AttributeType type,
                                                   bool indexed) {
    m_own.emplace_back(name, type, indexed);
    return *this;
}

// The pointer refers into m_all and must not outlive a change to it.
const AttributeDescription* EntityDescription::attribute(const std::string& name) const {
    int i = attributeIndex(name);
    return i < 0 ? nullptr : &m_all[static_cast<size_t>(i)];
}

int EntityDescription::attributeIndex(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? -1 : it->second;
}

std::vector<const EntityDescription*> EntityDescription::selfAndDescendants() const {
    std::vector<const EntityDescription*> out{this};
    // The list doubles as a breadth-first queue. Indexing is needed because push_back may
    // reallocate and invalidate iterators.
    for (size_t i = 0; i < out.size(); ++i)
        for (auto* child : out[i]->m_children)
            out.push_back(child);
    return out;
}

// Compares addresses, not names, and an entity counts as its own kind.
bool EntityDescription::isKindOf(const EntityDescription& ancestor) const {
    for (auto* e = this; e; e = e->m_parent)
        if (e == &ancestor) return true;
    return false;
}

} // namespace platform::store
