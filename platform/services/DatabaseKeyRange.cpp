/*
 * Cuts a node's children down to a key range. select works on a dictionary or a list, treating
 * list positions as keys, and passes what contains accepts to shaped, which also takes children
 * picked elsewhere and alone decides the form of the answer.
 */
#include "platform/services/DatabaseKeyRange.h"

#include "platform/services/DataSnapshot.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::services {

using namespace platform::foundation;

bool DatabaseKeyRange::contains(const std::string& key) const {
    if (start && DataSnapshot::keyLess(key, *start)) return false;
    if (end && DataSnapshot::keyLess(*end, key)) return false;
    return true;
}

Value DatabaseKeyRange::select(const Value& node) const {
    std::vector<std::pair<std::string, Value>> kept;
    if (const auto* keyed = node.asDictionary()) {
        for (const auto& [key, child] : *keyed)
            if (!child.isNull() && contains(key)) kept.emplace_back(key, child);
    } else if (const auto* list = node.asArray()) {
        for (std::size_t i = 0; i < list->size(); ++i)
            if (!(*list)[i].isNull() && contains(std::to_string(i)))
                kept.emplace_back(std::to_string(i), (*list)[i]);
    }
    return shaped(std::move(kept));
}

Value DatabaseKeyRange::shaped(std::vector<std::pair<std::string, Value>> kept) {
    if (kept.empty()) return Value();
    // The dense test below compares each key with its position, so it needs numeric order: byte
    // order would put "10" before "2".
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return DataSnapshot::keyLess(a.first, b.first); });
    // Keys "0", "1", "2" stay dense and give a list. A range starting at "1" keeps "1", "2", fails
    // at position 0 and gives a dictionary, so the real keys survive.
    bool dense = true;
    for (std::size_t i = 0; i < kept.size() && dense; ++i)
        dense = kept[i].first == std::to_string(i);
    if (dense) {
        Array list;
        list.reserve(kept.size());
        for (auto& [key, child] : kept)
            list.push_back(std::move(child));
        return list;
    }
    Dictionary keyed;
    for (auto& [key, child] : kept)
        keyed.emplace(key, std::move(child));
    return keyed;
}

} // namespace platform::services
