#pragma once
// The children of a node whose keys lie between a start and an end key, both included,
// in the database's key order: keys that are integers ("0", "7", "12") come first, in
// numeric order, then every other key in byte order (DataSnapshot::keyLess). So a range
// from "10" to "20" holds the integer keys 10 to 20 and never "100" or "a".
//
// The selected children come back in the shape the node's clients expect: when their keys
// are exactly "0", "1", ... "n" (nothing missing) they arrive as a list, otherwise as a
// keyed collection; no children at all is null (the node does not exist).

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::services {

struct DatabaseKeyRange {
    std::optional<std::string> start; // absent: from the first key
    std::optional<std::string> end;   // absent: to the last key

    bool contains(const std::string& key) const;
    // The children of `node` (a keyed collection or a list; null entries skipped) within
    // the range, shaped as above. Anything else has no children and gives null.
    foundation::Value select(const foundation::Value& node) const;
    // Children already chosen (in any order; none null), in the shape above: for a backend
    // that picks them from its own form of the node.
    static foundation::Value shaped(std::vector<std::pair<std::string, foundation::Value>> kept);

    bool operator==(const DatabaseKeyRange&) const = default;
};

} // namespace platform::services
