#include "projects/services/PhotoLibraryManager.h"

#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"

#include <memory>

namespace tintora {

using namespace platform::photos;

void PhotoLibraryManager::saveContentToPhotoLibrary(const platform::graphics::ImagePtr& image,
                                                    Completion completion) {
    if (!image) {
        if (completion)
            completion(PhotosError::photos(PhotosErrorCode::InvalidInput, "No image to save").error());
        return;
    }
    PhotoLibrary::shared().performChanges(
        [image] {
            auto created = AssetChangeRequest::creationRequestForAssetFromImage(image);
            auto album = AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(kAlbumName);
            if (!created || !album) return;
            auto placeholder = created->placeholderForCreatedAsset();
            if (placeholder)
                album->addAssets(std::vector<std::shared_ptr<const ObjectPlaceholder>>{placeholder});
        },
        [completion](bool success, std::optional<PhotosError> error) {
            if (success && !error) {
                if (completion) completion(std::nullopt);
                return;
            }
            // A refusal without an error is still a refusal.
            SaveError failure = error ? error->error()
                                      : PhotosError::photos(PhotosErrorCode::WriteFailed,
                                                            "The photo library did not save the image")
                                            .error();
            if (completion) completion(failure);
        });
}

} // namespace tintora
