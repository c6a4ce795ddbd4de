#pragma once
// What a fetch asks for: rows of one entity (and, by default, of its sub-entities) whose
// attributes equal every given value, ordered by the sort descriptors (then by insertion),
// at most `fetchLimit` of them (0 = no limit).
//
// A null value in the predicate matches unset attributes. Values are converted by the
// attribute's kind before comparing, so 0.1 matches a float attribute written as 0.1.
// Archived attributes can be neither compared nor sorted on.

#include "platform/foundation/Value.h"
#include "platform/store/SortDescriptor.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform::store {

struct FetchRequest {
    FetchRequest() = default;
    explicit FetchRequest(std::string entity) : entityName(std::move(entity)) {}

    std::string entityName;
    bool includesSubentities = true;
    std::vector<std::pair<std::string, foundation::Value>> predicate;
    std::vector<SortDescriptor> sortDescriptors;
    std::size_t fetchLimit = 0;

    FetchRequest& where(std::string key, foundation::Value value) {
        predicate.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    FetchRequest& sortBy(std::string key, bool ascending = true) {
        sortDescriptors.push_back({std::move(key), ascending});
        return *this;
    }
};

} // namespace platform::store
