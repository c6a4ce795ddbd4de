#include "content/NodeRecords.h"

#include "platform/services/DatabasePath.h"

namespace tintora {

using platform::services::DatabasePath;
using platform::services::DataSnapshot;

NodeRecords::NodeRecords(DataSnapshot node, const Take& take) : m_node(std::move(node)) {
    const std::size_t present = m_node.childrenCount();
    if (present == 0) return;
    // A list without gaps holds its `present` records at positions 0 .. present - 1: found
    // there, they are all of them, in the node's order.
    std::size_t walked = 0;
    bool positional = false; // a record was left out: the taken ones keep their positions
    for (; walked < present; ++walked) {
        const DataSnapshot child = m_node.childSnapshot(std::to_string(walked));
        if (!child.exists() && child.value().isNull()) break; // a gap, or not a list
        if (!take(child, m_count)) {
            if (!positional)
                for (std::size_t i = 0; i < m_count; ++i)
                    m_positions.push_back(std::uint32_t(i));
            positional = true;
            continue;
        }
        if (positional) m_positions.push_back(std::uint32_t(walked));
        ++m_count;
    }
    if (walked == present) return;

    // A list with gaps, or a keyed collection: its children, in the node's key order.
    const std::vector<DataSnapshot> children = m_node.children();
    std::size_t from = 0;
    bool prefixKept = walked <= children.size();
    for (std::size_t i = 0; prefixKept && i < walked; ++i)
        prefixKept = children[i].key() == std::to_string(i);
    std::vector<std::string> prefixKeys;
    if (prefixKept) {
        // The records walked by position come first there: their answers stand.
        from = walked;
        for (std::size_t i = 0; i < m_count; ++i)
            prefixKeys.push_back(std::to_string(positional ? m_positions[i] : i));
    } else {
        m_count = 0;
    }
    m_positions = {};
    m_byPosition = false;
    for (const auto& key : prefixKeys)
        takeKey(key);
    for (std::size_t i = from; i < children.size(); ++i) {
        const DataSnapshot& child = children[i];
        const std::string key = child.key();
        // A key the database cannot address on its own (a hand-written file's "a.b") is not
        // a record it can hand out later.
        if (DatabasePath::join(m_node.path(), key) != child.path() || !DatabasePath::normalize(key)) continue;
        if (!take(child, m_count)) continue;
        takeKey(key);
        ++m_count;
    }
}

void NodeRecords::takeKey(const std::string& key) {
    m_keys += key;
    m_keyEnds.push_back(std::uint32_t(m_keys.size()));
}

std::string NodeRecords::key(std::size_t i) const {
    if (i >= m_count) return {};
    if (m_byPosition) return std::to_string(m_positions.empty() ? i : m_positions[i]);
    const std::size_t begin = i ? m_keyEnds[i - 1] : 0;
    return m_keys.substr(begin, m_keyEnds[i] - begin);
}

DataSnapshot NodeRecords::record(std::size_t i) const {
    if (i >= m_count) return {};
    return m_node.childSnapshot(key(i));
}

std::size_t NodeRecords::keyBytes() const {
    return m_positions.capacity() * sizeof(std::uint32_t) + m_keys.capacity() +
           m_keyEnds.capacity() * sizeof(std::uint32_t);
}

} // namespace tintora
