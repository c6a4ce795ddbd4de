/*
 * Splits and compares path strings, and reads or edits JSON trees along them. The string helpers
 * expect paths in the form normalize returns. valueAt and setValueAt step through a tree one
 * segment at a time and share indexOf, so reads and writes agree on which keys name array entries.
 */
#include "platform/services/DatabasePath.h"

#include <charconv>

namespace platform::services {

using namespace platform::foundation;

namespace {

// Nine digits at most, so the number cannot overflow. "12a" fails because parsing stops before the
// end, and "012" fails so that each index has one spelling, the one std::to_string gives.
std::optional<std::size_t> indexOf(std::string_view key) {
    if (key.empty() || key.size() > 9) return std::nullopt;
    std::size_t index = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), index);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    if (key.size() > 1 && key[0] == '0') return std::nullopt;
    return index;
}

bool emptyContainer(const Value& v) {
    return (v.isDictionary() && v.asDictionary()->empty()) || (v.isArray() && v.asArray()->empty());
}

// Walks down one key per call and tidies up on the way back: removing "a/b" from {"a":{"b":1}}
// erases b, then the emptied a, and leaves the root an empty dictionary.
void setAt(Value& node, const std::vector<std::string>& keys, std::size_t i, const Value& value) {
    if (i == keys.size()) {
        node = value;
        return;
    }
    const auto& key = keys[i];
    if (auto array = node.asArray()) {
        auto index = indexOf(key);
        // An entry inside the array is changed in place; writing null leaves a null there, so
        // later entries keep their indices.
        if (index && *index < array->size()) {
            setAt((*array)[*index], keys, i + 1, value);
            return;
        }
        // An index past the end converts too: ["x"] with key "1" becomes {"0":"x"} before the new
        // child is added. The copy is finished before node is assigned, because that assignment
        // destroys the array being read.
        Dictionary converted;
        for (std::size_t k = 0; k < array->size(); ++k)
            if (!(*array)[k].isNull()) converted[std::to_string(k)] = (*array)[k];
        node = Value(std::move(converted));
    }
    if (!node.isDictionary()) {
        if (value.isNull()) return; // removing below a leaf: nothing there
        node = Value(Dictionary{});
    }
    auto& dict = *node.asDictionary();
    // This inserts a null child when the key is absent; the erase below takes it out again if
    // nothing was written.
    Value& child = dict[key];
    setAt(child, keys, i + 1, value);
    if (child.isNull() || emptyContainer(child)) dict.erase(key);
}

} // namespace

std::optional<std::string> DatabasePath::normalize(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        auto key = path.substr(start, end - start);
        // Empty keys are skipped, so "/Shop//Artworks/" becomes "Shop/Artworks" and "/" becomes
        // the root.
        if (!key.empty()) {
            // Unsigned, so that UTF-8 bytes above 0x7f do not turn negative and count as control
            // characters.
            for (unsigned char c : key)
                if (c < 0x20 || c == 0x7f || c == '.' || c == '#' || c == '$' || c == '[' || c == ']')
                    return std::nullopt;
            if (!out.empty()) out += '/';
            out += key;
        }
        start = end + 1;
    }
    return out;
}

std::vector<std::string> DatabasePath::segments(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string DatabasePath::join(const std::string& parent, const std::string& child) {
    if (parent.empty()) return child;
    if (child.empty()) return parent;
    return parent + "/" + child;
}

std::string DatabasePath::lastKey(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The root is its own parent, so a loop that climbs must stop at the empty path itself.
std::string DatabasePath::parent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool DatabasePath::contains(const std::string& ancestor, const std::string& path) {
    if (ancestor.empty()) return true;
    if (path.size() < ancestor.size() || path.compare(0, ancestor.size(), ancestor) != 0) return false;
    // The separator check keeps "Shop" from containing "Shopping".
    return path.size() == ancestor.size() || path[ancestor.size()] == '/';
}

std::string DatabasePath::relative(const std::string& ancestor, const std::string& path) {
    if (ancestor.empty()) return path;
    // The extra one skips the slash. Check contains first: a path shorter than the ancestor makes
    // substr throw.
    return path.size() == ancestor.size() ? std::string() : path.substr(ancestor.size() + 1);
}

std::optional<std::size_t> DatabasePath::arrayIndex(std::string_view key) {
    return indexOf(key);
}

Value DatabasePath::valueAt(const Value& tree, const std::string& path) {
    // A pointer walks the tree, so only the node found is copied.
    const Value* node = &tree;
    for (const auto& key : segments(path)) {
        if (auto array = node->asArray()) {
            auto index = indexOf(key);
            if (!index || *index >= array->size()) return Value();
            node = &(*array)[*index];
        } else if (node->isDictionary()) {
            if (!node->contains(key)) return Value();
            node = &(*node)[key];
        } else {
            return Value();
        }
    }
    return *node;
}

void DatabasePath::setValueAt(Value& tree, const std::string& path, const Value& value) {
    setAt(tree, segments(path), 0, value);
}

// Children are pruned before their container is judged, so {"a":{"b":null}} collapses to null as a
// whole.
Value DatabasePath::pruned(const Value& value) {
    if (auto dict = value.asDictionary()) {
        Dictionary out;
        for (const auto& [key, child] : *dict) {
            Value p = pruned(child);
            if (!p.isNull()) out[key] = std::move(p);
        }
        return out.empty() ? Value() : Value(std::move(out));
    }
    if (auto array = value.asArray()) {
        Array out;
        bool any = false;
        for (const auto& child : *array) {
            out.push_back(pruned(child));
            any = any || !out.back().isNull();
        }
        // [null, 5] keeps both entries, while [null, {}] has nothing left and becomes null.
        return any ? Value(std::move(out)) : Value();
    }
    return value;
}

} // namespace platform::services
