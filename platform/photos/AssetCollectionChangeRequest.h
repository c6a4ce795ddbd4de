#pragma once
// Album changes, made inside a PhotoLibrary::performChanges block: creating a user album
// (a folder named by the title; an album of that title that exists already is reused, as
// folder names are unique) and adding assets or created-asset placeholders to an album.
// Smart albums cannot be changed.

#include "platform/photos/Asset.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/ObjectPlaceholder.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::photos {

class AssetCollectionChangeRequest {
public:
    static std::shared_ptr<AssetCollectionChangeRequest>
    creationRequestForAssetCollectionWithTitle(const std::string& title);
    // nullptr for smart albums and outside a change block.
    static std::shared_ptr<AssetCollectionChangeRequest>
    changeRequestForAssetCollection(const AssetCollectionPtr& album);

    void addAssets(const std::vector<AssetPtr>& assets);
    void addAssets(const std::vector<std::shared_ptr<const ObjectPlaceholder>>& placeholders);
    std::shared_ptr<const ObjectPlaceholder> placeholderForCreatedAssetCollection() const {
        return m_placeholder;
    }

    // Read when the change is applied.
    const std::string& title() const { return m_title; }
    const AssetCollectionPtr& album() const { return m_album; }
    const std::vector<AssetPtr>& addedAssets() const { return m_assets; }
    const std::vector<std::shared_ptr<const ObjectPlaceholder>>& addedPlaceholders() const {
        return m_placeholders;
    }
    const std::shared_ptr<ObjectPlaceholder>& placeholder() const { return m_placeholder; }

private:
    std::string m_title;        // creation
    AssetCollectionPtr m_album; // change of an existing album
    std::vector<AssetPtr> m_assets;
    std::vector<std::shared_ptr<const ObjectPlaceholder>> m_placeholders;
    std::shared_ptr<ObjectPlaceholder> m_placeholder;
};

} // namespace platform::photos
