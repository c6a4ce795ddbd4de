/*
 * Saves an image to the photo library inside an album and reports the outcome through one
 * completion: nothing on success, a SaveError otherwise. A missing image is refused before the
 * library is asked.
 */
#include "projects/PhotoLibraryManager.h"

#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"

#include <memory>

namespace tintora {

using namespace platform::photos;

void PhotoLibraryManager::saveContentToPhotoLibrary(const platform::graphics::ImagePtr& image,
                                                    Completion completion) {
    if (!image) {
        // The completion may be empty, so it is tested before each call; here it runs at once,
        // before this method returns.
        if (completion)
            completion(SaveError{static_cast<int>(PhotosErrorCode::InvalidInput), "No image to save"});
        return;
    }
    PhotoLibrary::shared().performChanges(
        [image] {
            auto created = AssetChangeRequest::creationRequestForAssetFromImage(image);
            auto album = AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(kAlbumName);
            if (!created || !album) return;
            // The new asset does not exist until the change block has been carried out, so its
            // placeholder is what joins the album.
            auto placeholder = created->placeholderForCreatedAsset();
            if (placeholder)
                album->addAssets(std::vector<std::shared_ptr<const ObjectPlaceholder>>{placeholder});
        },
        [completion](bool success, std::optional<PhotosError> error) {
            // Both signs must agree: a success flag that comes with an error is reported as a
            // failure, with that error's code and message.
            if (success && !error) {
                if (completion) completion(std::nullopt);
                return;
            }
            // A refusal without an error is still a refusal.
            SaveError failure{error ? static_cast<int>(error->code)
                                    : static_cast<int>(PhotosErrorCode::WriteFailed),
                              error ? error->message : "The photo library did not save the image"};
            if (completion) completion(failure);
        });
}

} // namespace tintora
