#pragma once
// One value of the realtime database at one path, as delivered to an observer. A node
// that is null or an empty container does not exist. Children come in key order: keys that
// are integers first, numerically, then the others in byte order ("2", "10", "a").

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::services {

class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string path, foundation::Value value);
    // Shares the value (one delivery of a large node to several observers holds it once).
    DataSnapshot(std::string path, std::shared_ptr<const foundation::Value> value);

    // The last key of the path; "" for the root.
    std::string key() const;
    const std::string& path() const { return m_path; }
    // The node's value; null when it does not exist.
    const foundation::Value& value() const { return *m_value; }
    bool exists() const;

    bool hasChildren() const { return childrenCount() > 0; }
    std::size_t childrenCount() const;
    // Children of a dictionary, or of an array (keys "0", "1", ...; null entries skipped).
    std::vector<DataSnapshot> children() const;
    DataSnapshot childSnapshot(const std::string& path) const;
    bool hasChild(const std::string& path) const { return childSnapshot(path).exists(); }

    // The key order described above.
    static bool keyLess(const std::string& a, const std::string& b);

private:
    std::string m_path;
    std::shared_ptr<const foundation::Value> m_value = std::make_shared<const foundation::Value>();
};

} // namespace platform::services
