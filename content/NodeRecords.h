#pragma once
// The records of one delivery of a database node that holds a list (or a keyed collection)
// of records, kept as the node's snapshot and the keys of the records a reader took. A
// catalogue of many thousand records delivered from the bundled snapshot is read in place:
// it costs its keys (nothing at all for a list without gaps whose every record is taken),
// and a record is read from the node when it is asked for.
//
// Records come in the node's key order (a list's order). The walk asks the taker about
// each non-null record once; a list without gaps is walked by index, so no list of the
// node's children is made.

#include "platform/services/DataSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tintora {

class NodeRecords {
public:
    // Whether a record is taken; `index` is the index it gets when it is.
    using Take = std::function<bool(const platform::services::DataSnapshot& record, std::size_t index)>;

    NodeRecords() = default;
    NodeRecords(platform::services::DataSnapshot node, const Take& take);

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The key of taken record `i` (< size()) in the node.
    std::string key(std::size_t i) const;
    // Taken record `i` (< size()), read from the node: its value() builds that record alone.
    platform::services::DataSnapshot record(std::size_t i) const;
    // Bytes held for the keys (the node itself is shared with the delivery).
    std::size_t keyBytes() const;

private:
    void takeKey(const std::string& key);

    platform::services::DataSnapshot m_node;
    std::size_t m_count = 0;
    // A list's records by position; both empty when record i is child i.
    bool m_byPosition = true;
    std::vector<std::uint32_t> m_positions;
    // Any other node's keys, one after another.
    std::string m_keys;
    std::vector<std::uint32_t> m_keyEnds;
};

} // namespace tintora
