/*
 * Builds asset change requests and queues them in the current ChangeTransaction; the library
 * itself is not touched here. The creation and change methods go through make, which registers an
 * empty request, and then fill in their own payload. Deletion has no request object and passes its
 * list straight to the transaction.
 */
#include "platform/photos/AssetChangeRequest.h"

#include "platform/foundation/Log.h"
#include "platform/photos/ChangeTransaction.h"

namespace platform::photos {

std::shared_ptr<AssetChangeRequest> AssetChangeRequest::make(Source source) {
    ChangeTransaction* tx = ChangeTransaction::current();
    if (!tx) {
        foundation::log::error("photos: asset change requested outside a change block");
        return nullptr;
    }
    auto request = std::shared_ptr<AssetChangeRequest>(new AssetChangeRequest());
    request->m_source = source;
    // Only creations get a placeholder, which stands for the asset that does not exist yet.
    // Source::None marks a change to an existing asset and leaves it null.
    if (source != Source::None) request->m_placeholder = std::make_shared<ObjectPlaceholder>();
    // Queued while still without its payload, so callers must fill it in before the transaction is
    // applied.
    tx->add(request);
    return request;
}

std::shared_ptr<AssetChangeRequest>
AssetChangeRequest::creationRequestForAssetFromImage(graphics::ImagePtr image) {
    auto r = make(Source::Image);
    if (r) r->m_image = std::move(image);
    return r;
}

std::shared_ptr<AssetChangeRequest>
AssetChangeRequest::creationRequestForAssetFromImageData(foundation::Data bytes) {
    auto r = make(Source::ImageData);
    if (r) r->m_data = std::move(bytes);
    return r;
}

std::shared_ptr<AssetChangeRequest>
AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(const std::filesystem::path& file) {
    // Only the path is kept; the file is not opened at this point.
    auto r = make(Source::ImageFile);
    if (r) r->m_file = file;
    return r;
}

std::shared_ptr<AssetChangeRequest>
AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(const std::filesystem::path& file) {
    auto r = make(Source::VideoFile);
    if (r) r->m_file = file;
    return r;
}

std::shared_ptr<AssetChangeRequest> AssetChangeRequest::changeRequestForAsset(const AssetPtr& asset) {
    // Checked before make, so that no request without an asset ends up in the transaction.
    if (!asset) return nullptr;
    auto r = make(Source::None);
    if (r) r->m_asset = asset;
    return r;
}

void AssetChangeRequest::deleteAssets(const std::vector<AssetPtr>& assets) {
    ChangeTransaction* tx = ChangeTransaction::current();
    if (!tx) {
        foundation::log::error("photos: deletion requested outside a change block");
        return;
    }
    tx->remove(assets);
}

} // namespace platform::photos
