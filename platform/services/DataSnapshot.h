#pragma once
// One value of the realtime database at one path, as delivered to an observer. A node
// that is null or an empty container does not exist. Children come in key order: keys that
// are integers first, numerically, then the others in byte order ("2", "10", "a").
//
// A snapshot is either a Value or a node of a compact document its backend keeps (the
// bundled snapshot, which never changes). The latter is read in place: counting, walking
// and picking children build nothing, and the node's Value is built once, when value() is
// first asked, so a catalogue of many thousand records costs only what its reader reads.

#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

// A node of a document that never changes, shared by every snapshot of it.
struct DocumentNode {
    std::shared_ptr<const foundation::JsonDocument> document;
    foundation::JsonDocument::Node node = 0;

    // The node at `path` (keys separated by "/") below this one, reached as
    // DatabasePath::valueAt reaches it in a Value; nullopt when there is none.
    std::optional<DocumentNode> descendant(const std::string& path) const;
    foundation::Value::Type type() const { return document->type(node); }
    // The same node of the same document.
    bool operator==(const DocumentNode& other) const {
        return document == other.document && node == other.node;
    }
};

class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string path, foundation::Value value);
    // Shares the value (one delivery of a large node to several observers holds it once).
    DataSnapshot(std::string path, std::shared_ptr<const foundation::Value> value);
    // Reads the document's node in place.
    DataSnapshot(std::string path, DocumentNode node);

    // The last key of the path; "" for the root.
    std::string key() const;
    const std::string& path() const { return m_path; }
    // The node's value; null when it does not exist. A document's node is built into a
    // Value at the first call (from any thread) and kept.
    const foundation::Value& value() const;
    // The kind of the value, read without building it.
    foundation::Value::Type valueType() const;
    bool exists() const;

    bool hasChildren() const { return childrenCount() > 0; }
    std::size_t childrenCount() const;
    // Children of a dictionary, or of an array (keys "0", "1", ...; null entries skipped).
    std::vector<DataSnapshot> children() const;
    DataSnapshot childSnapshot(const std::string& path) const;
    bool hasChild(const std::string& path) const { return childSnapshot(path).exists(); }

    // Whether both hold the same data: the same document node, or equal values.
    bool sameData(const DataSnapshot& other) const;

    // The key order described above.
    static bool keyLess(const std::string& a, const std::string& b);

private:
    struct Lazy;
    std::string m_path;
    std::shared_ptr<const foundation::Value> m_value = std::make_shared<const foundation::Value>();
    std::shared_ptr<Lazy> m_lazy; // set for a document's node
};

} // namespace platform::services
