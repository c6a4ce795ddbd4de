/*
 * Queues album creations and album changes in the current ChangeTransaction and collects the
 * assets to add. A request is registered as soon as it is made, and addAssets may go on filling it
 * until the transaction is applied.
 */
#include "platform/photos/AssetCollectionChangeRequest.h"

#include "platform/foundation/Log.h"
#include "platform/photos/ChangeTransaction.h"

namespace platform::photos {

std::shared_ptr<AssetCollectionChangeRequest>
AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(const std::string& title) {
    ChangeTransaction* tx = ChangeTransaction::current();
    if (!tx) {
        foundation::log::error("photos: album creation requested outside a change block");
        return nullptr;
    }
    auto r = std::shared_ptr<AssetCollectionChangeRequest>(new AssetCollectionChangeRequest());
    r->m_title = title;
    // Lets the same block refer to the album before it exists; a request for an existing album has
    // none.
    r->m_placeholder = std::make_shared<ObjectPlaceholder>();
    tx->add(r);
    return r;
}

std::shared_ptr<AssetCollectionChangeRequest>
AssetCollectionChangeRequest::changeRequestForAssetCollection(const AssetCollectionPtr& album) {
    ChangeTransaction* tx = ChangeTransaction::current();
    if (!tx) {
        foundation::log::error("photos: album change requested outside a change block");
        return nullptr;
    }
    // Refused without a log entry, unlike a call outside a change block, and before anything is
    // queued.
    if (!album || album->assetCollectionType() != AssetCollectionType::Album) return nullptr;
    auto r = std::shared_ptr<AssetCollectionChangeRequest>(new AssetCollectionChangeRequest());
    r->m_album = album;
    tx->add(r);
    return r;
}

// Appends, so repeated calls add up. Null entries are skipped, while duplicates are kept.
void AssetCollectionChangeRequest::addAssets(const std::vector<AssetPtr>& assets) {
    for (const auto& a : assets)
        if (a) m_assets.push_back(a);
}

// Placeholders go into a list of their own, so the order between them and finished assets is not
// recorded.
void AssetCollectionChangeRequest::addAssets(
    const std::vector<std::shared_ptr<const ObjectPlaceholder>>& placeholders) {
    for (const auto& p : placeholders)
        if (p) m_placeholders.push_back(p);
}

} // namespace platform::photos
