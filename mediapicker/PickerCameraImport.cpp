/*
 * Takes a camera capture along one of two paths, both ending in `Hooks::picked` on the main queue.
 * A filter-camera capture already has its asset and is picked directly. Other captures are saved
 * first, and the new asset is then fetched by the identifier noted during the save. `ready` is
 * asked on the main queue just before the item is built, because the screen may have closed in the
 * meantime.
 */
#include "mediapicker/PickerCameraImport.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"

#include <memory>

namespace mediapicker {

namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

namespace {
// The album list follows the library's change a moment after the capture was saved.
constexpr double kFirstAlbumDelaySeconds = 0.5;
} // namespace

void PickerCameraImport::importCapture(const CameraCapture& capture, const Hooks& hooks) {
    if (capture.captureUsingCustomFilterCamera) {
        // Both the image and the asset are needed; a capture without them is ignored.
        if (!capture.asset || !capture.originalImage) return;
        dispatch::main().async([hooks, capture] {
            if (!hooks.ready()) return;
            auto media = Media::initMediaWithPHAssetImage(capture.asset, capture.originalImage);
            hooks.picked(media, capture.asset->localIdentifier(), true);
            // `ready` is not asked again before this delayed call.
            platform::foundation::RunLoop::main().schedule(kFirstAlbumDelaySeconds,
                                                           [hooks] { hooks.showFirstAlbum(); });
        });
        return;
    }
    const bool movie = capture.mediaType == CameraPresenter::kMovieType;
    if (!movie && capture.mediaType != CameraPresenter::kImageType) return;
    // A movie needs its file and a photo its image; a capture without it is dropped without a
    // report.
    if (movie ? capture.mediaURL.empty() : !capture.originalImage) return;
    // Shared by the two blocks below: the change block writes the identifier and the completion
    // reads it, both possibly after this function has returned.
    auto placeholderId = std::make_shared<std::string>();
    ph::PhotoLibrary::shared().performChanges(
        [capture, movie, placeholderId] {
            auto request =
                movie ? ph::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(capture.mediaURL)
                      : ph::AssetChangeRequest::creationRequestForAssetFromImage(capture.originalImage);
            if (auto p = request->placeholderForCreatedAsset()) *placeholderId = p->localIdentifier();
        },
        [hooks, capture, movie, placeholderId](bool success, std::optional<ph::PhotosError>) {
            // A failed save ends here, with neither `picked` nor `videoRefused` called.
            if (!success) return;
            dispatch::main().async([hooks, capture, movie, placeholderId] {
                if (!hooks.ready()) return;
                ph::FetchOptions options;
                // The screen's options filter the fetch, so a video that was saved but does not
                // meet them comes back as no asset and is reported as refused.
                if (movie)
                    if (auto o = hooks.videoFetchOptions()) options = *o;
                auto found =
                    ph::PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers({*placeholderId}, options);
                auto asset = found.firstObject();
                if (!asset) {
                    if (movie) hooks.videoRefused();
                    return;
                }
                auto media = movie ? Media::initMediaWithPHAsset(asset)
                                   : Media::initMediaWithPHAssetImage(asset, capture.originalImage);
                hooks.picked(media, asset->localIdentifier(), false);
            });
        });
}

} // namespace mediapicker
