#pragma once
// Paths of the realtime database: "/"-separated child keys ("Shop/Artworks"), without
// leading, trailing or doubled separators; the root is "". Keys may not contain
// ". # $ [ ]" or control characters.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

class DatabasePath {
public:
    // The normal form of `path`, or nullopt when a key holds a forbidden character.
    static std::optional<std::string> normalize(std::string_view path);
    static std::vector<std::string> segments(const std::string& path);
    static std::string join(const std::string& parent, const std::string& child);
    static std::string lastKey(const std::string& path);
    static std::string parent(const std::string& path);
    // True when `ancestor` is `path` or one of its ancestors.
    static bool contains(const std::string& ancestor, const std::string& path);
    // `path` relative to `ancestor` (which must contain it).
    static std::string relative(const std::string& ancestor, const std::string& path);

    // The index a key names in an array ("0", "12"; not "012", "-1" or "a"), or nullopt.
    static std::optional<std::size_t> arrayIndex(std::string_view key);
    // The node at `path` inside `tree` (dictionary keys, or array indices); null when absent.
    static foundation::Value valueAt(const foundation::Value& tree, const std::string& path);
    // Replaces the node at `path` inside `tree`; null removes it. Containers on the way
    // are made as needed (an array is replaced by a dictionary when the key is not an index).
    static void setValueAt(foundation::Value& tree, const std::string& path, const foundation::Value& value);
    // `value` as the database stores it: null members and empty containers removed at every
    // level (a container left empty becomes null). Array entries keep their positions.
    static foundation::Value pruned(const foundation::Value& value);
};

} // namespace platform::services
