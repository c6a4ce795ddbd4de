#pragma once
// The changes recorded by one performChanges block, and applying them to the library
// folder. Every file is written atomically; the first failure stops the rest and is
// reported (what was applied before it stays, complete).

#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace platform::photos {

class LibraryIndex;

class ChangeTransaction {
public:
    // The transaction of the block running on this thread, or nullptr.
    static ChangeTransaction* current();
    static void setCurrent(ChangeTransaction* transaction);

    void add(std::shared_ptr<AssetChangeRequest> request) { m_assetRequests.push_back(std::move(request)); }
    void add(std::shared_ptr<AssetCollectionChangeRequest> request) {
        m_collectionRequests.push_back(std::move(request));
    }
    void remove(const std::vector<AssetPtr>& assets) {
        m_deletions.insert(m_deletions.end(), assets.begin(), assets.end());
    }

    // Applies everything to `root`. The identifiers of created assets are returned in
    // `created` (for limited access, which shows an app what it saved).
    std::optional<PhotosError> apply(const std::filesystem::path& root, const LibraryIndex& index,
                                     std::vector<std::string>& created);

    // A folder name for an album title, or nullopt when the title cannot be one.
    static std::optional<std::string> folderNameForTitle(const std::string& title);

private:
    std::vector<std::shared_ptr<AssetChangeRequest>> m_assetRequests;
    std::vector<std::shared_ptr<AssetCollectionChangeRequest>> m_collectionRequests;
    std::vector<AssetPtr> m_deletions;
};

} // namespace platform::photos
