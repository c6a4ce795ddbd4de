/*
 * Collects entity descriptions, checks them and works out what each entity inherits. Entities are
 * added first; finalize() then links parents with children and gives every attribute its slot,
 * which the superentity, subentity and slot lookups depend on. A finalised model accepts no
 * further entities: a late addition makes the next finalize() fail. hash() uses only the
 * declarations, so it does not need the finalised view.
 */
#include "platform/store/ManagedObjectModel.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace platform::store {

// Names are not checked until finalize(). The returned reference stays valid as more entities are
// added, because the list holds pointers and the descriptions themselves do not move.
EntityDescription& ManagedObjectModel::addEntity(const std::string& name, const std::string& parentName,
                                                 bool isAbstract) {
    if (m_finalized) m_addedAfterFinalize = true;
    m_entities.push_back(std::make_unique<EntityDescription>(name, parentName, isAbstract));
    return *m_entities.back();
}

bool ManagedObjectModel::isValidName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    // rfind with position 0 tests only the start of the name: "Z_a" is refused, while "aZ_" and
    // "z_a" pass.
    return name.rfind("Z_", 0) != 0;
}

bool ManagedObjectModel::finalize(std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = "model \"" + m_name + "\": " + message;
        return false;
    };
    // Comes before the m_finalized shortcut; in the other order a late entity would go unnoticed
    // and stay without slots.
    if (m_addedAfterFinalize) return fail("entities were added after the model was put to use");
    if (m_finalized) return true;

    std::map<std::string, EntityDescription*> byName;
    for (auto& e : m_entities) {
        if (!isValidName(e->m_name)) return fail("invalid entity name \"" + e->m_name + "\"");
        if (!byName.emplace(e->m_name, e.get()).second)
            return fail("entity \"" + e->m_name + "\" declared twice");
    }
    // Clears links left by an earlier attempt that failed, so that trying again does not list
    // children twice.
    for (auto& e : m_entities) {
        e->m_parent = nullptr;
        e->m_children.clear();
    }
    for (auto& e : m_entities) {
        if (e->m_parentName.empty()) continue;
        auto it = byName.find(e->m_parentName);
        if (it == byName.end()) return fail("entity \"" + e->m_name + "\" has an unknown parent");
        e->m_parent = it->second;
        it->second->m_children.push_back(e.get());
    }
    // Flatten attributes from the root down; a cycle leaves entities unreachable from a root.
    size_t resolved = 0;
    std::vector<EntityDescription*> queue;
    for (auto& e : m_entities)
        if (!e->m_parent) queue.push_back(e.get());
    // Loops by index because children are appended to the queue during the loop, which could
    // invalidate iterators. A parent is always handled before its children, so its m_all is
    // complete when they copy it.
    for (size_t i = 0; i < queue.size(); ++i) {
        EntityDescription* e = queue[i];
        ++resolved;
        e->m_all = e->m_parent ? e->m_parent->m_all : std::vector<AttributeDescription>{};
        e->m_index.clear();
        for (size_t k = 0; k < e->m_all.size(); ++k)
            e->m_index[e->m_all[k].name()] = static_cast<int>(k);
        for (const auto& a : e->m_own) {
            if (!isValidName(a.name()))
                return fail("entity \"" + e->m_name + "\" has an invalid attribute name \"" + a.name() +
                            "\"");
            // The index already contains inherited names, so redeclaring an ancestor's attribute
            // is refused too.
            if (e->m_index.count(a.name()))
                return fail("attribute \"" + a.name() + "\" of \"" + e->m_name + "\" is declared twice");
            // Own attributes follow the inherited ones: if the parent has slots 0 and 1, the first
            // own attribute gets slot 2. An inherited attribute thus keeps the same slot in every
            // descendant.
            e->m_index[a.name()] = static_cast<int>(e->m_all.size());
            e->m_all.push_back(a);
        }
        for (auto* child : e->m_children)
            queue.push_back(const_cast<EntityDescription*>(child));
    }
    // If A names B as parent and B names A, neither is a root, so the queue never reaches them and
    // 0 of 2 are resolved.
    if (resolved != m_entities.size()) return fail("the entity inheritance has a cycle");
    m_finalized = true;
    return true;
}

const EntityDescription* ManagedObjectModel::entity(const std::string& name) const {
    for (auto& e : m_entities)
        if (e->m_name == name) return e.get();
    return nullptr;
}

std::vector<const EntityDescription*> ManagedObjectModel::entities() const {
    std::vector<const EntityDescription*> out;
    for (auto& e : m_entities)
        out.push_back(e.get());
    return out;
}

// The order in which entities were added does not affect the result, but the order of attributes
// within an entity does, as do the model name, types, parents and the abstract and indexed flags.
std::string ManagedObjectModel::hash() const {
    // FNV-1a over a canonical text of the model, entities in name order.
    std::vector<const EntityDescription*> sorted = entities();
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
    std::string text = m_name + "\n";
    for (auto* e : sorted) {
        text += e->name() + "<" + e->parentName() + (e->isAbstract() ? ">abstract\n" : ">\n");
        for (const auto& a : e->ownAttributes())
            text += " " + a.name() + ":" + AttributeDescription::typeName(a.type()) +
                    (a.isIndexed() ? "+i\n" : "\n");
    }
    std::uint64_t h = 1469598103934665603ull;
    // Reading the text as unsigned char keeps bytes above 127 from being sign-extended into the
    // upper bits of h.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Room for 16 hex digits and the terminator; zero padding keeps the length fixed, so 255 would
    // give 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

} // namespace platform::store
