/*
 * Builds a change by taking over the two index snapshots and the identifier lists, and gives the
 * header's template access to the later snapshot.
 */
#include "platform/photos/Change.h"

#include "platform/photos/LibraryIndex.h"

namespace platform::photos {

Change::Change(std::shared_ptr<const LibraryIndex> before, std::shared_ptr<const LibraryIndex> after,
               std::vector<std::string> inserted, std::vector<std::string> removed,
               std::vector<std::string> changed, std::set<std::string> changedCollections)
    : m_before(std::move(before)), m_after(std::move(after)), m_inserted(std::move(inserted)),
      m_removed(std::move(removed)), m_changed(std::move(changed)),
      m_changedCollections(std::move(changedCollections)) {}

// Dereferences without a check, so the later snapshot must not be null.
const LibraryIndex& Change::afterIndex() const {
    return *m_after;
}

} // namespace platform::photos
