/*
 * Carries one library change as two index snapshots plus lists of identifiers, and works out on
 * request what it means for a fetch result taken earlier. The fetch's stored query is run again on
 * the later snapshot, and the two results are matched by local identifier to find removals,
 * insertions, moves and changes. The identifier lists play no part in that comparison; they serve
 * callers that want the raw change.
 */
#pragma once
// One change of the photo library, as observers receive it: which assets were inserted,
// removed or changed, and for any fetch result taken before, what that fetch answers now.

#include "platform/photos/FetchResultChangeDetails.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::photos {

class Change {
public:
    Change(std::shared_ptr<const LibraryIndex> before, std::shared_ptr<const LibraryIndex> after,
           std::vector<std::string> inserted, std::vector<std::string> removed,
           std::vector<std::string> changed, std::set<std::string> changedCollections);

    const std::vector<std::string>& insertedAssetIdentifiers() const { return m_inserted; }
    const std::vector<std::string>& removedAssetIdentifiers() const { return m_removed; }
    const std::vector<std::string>& changedAssetIdentifiers() const { return m_changed; }
    // Collections whose title or membership changed, and ones that came or went.
    const std::set<std::string>& changedCollectionIdentifiers() const { return m_changedCollections; }
    bool isEmpty() const {
        return m_inserted.empty() && m_removed.empty() && m_changed.empty() && m_changedCollections.empty();
    }

    // nullopt when the fetch answers the same objects, in the same order, none of them changed.
    template <class T>
    std::optional<FetchResultChangeDetails<T>>
    changeDetailsForFetchResult(const FetchResult<T>& before) const {
        // A result without a query cannot be run again, so it reports no change.
        if (!before.query()) return std::nullopt;
        // The new result keeps the query too, so it can be compared in turn at the next change.
        FetchResult<T> after(before.query()(afterIndex()), before.query());
        FetchResultChangeDetails<T> d;
        std::unordered_map<std::string, std::size_t> oldPos, newPos;
        for (std::size_t i = 0; i < before.count(); ++i)
            oldPos[before.objectAtIndex(i)->localIdentifier()] = i;
        for (std::size_t i = 0; i < after.count(); ++i)
            newPos[after.objectAtIndex(i)->localIdentifier()] = i;
        // Removed indexes count positions in the old result; inserted and changed ones count
        // positions in the new.
        for (std::size_t i = 0; i < before.count(); ++i)
            if (!newPos.count(before.objectAtIndex(i)->localIdentifier())) d.removedIndexes.push_back(i);
        std::size_t lastOld = 0;
        bool first = true;
        for (std::size_t i = 0; i < after.count(); ++i) {
            const auto& obj = after.objectAtIndex(i);
            auto it = oldPos.find(obj->localIdentifier());
            if (it == oldPos.end()) {
                d.insertedIndexes.push_back(i);
                continue;
            }
            // Only survivors are compared, each with the one before it, so insertions and removals
            // alone are not moves. Old A B C and new C A B give old positions 2, 0, 1, and the 0
            // after 2 sets the flag.
            if (!first && it->second < lastOld) d.hasMoves = true;
            lastOld = it->second;
            first = false;
            if (obj->differsFrom(*before.objectAtIndex(it->second))) d.changedIndexes.push_back(i);
        }
        if (d.removedIndexes.empty() && d.insertedIndexes.empty() && d.changedIndexes.empty() && !d.hasMoves)
            return std::nullopt;
        d.fetchResultBeforeChanges = before;
        d.fetchResultAfterChanges = std::move(after);
        return d;
    }

private:
    const LibraryIndex& afterIndex() const;

    std::shared_ptr<const LibraryIndex> m_before;
    std::shared_ptr<const LibraryIndex> m_after;
    std::vector<std::string> m_inserted;
    std::vector<std::string> m_removed;
    std::vector<std::string> m_changed;
    std::set<std::string> m_changedCollections;
};

} // namespace platform::photos
