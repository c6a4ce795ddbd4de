/*
 * Fetches the content of one picked asset through ImageManager, after checking that its media type
 * suits the loader. Both loaders copy the completion into the callbacks they hand on, so the
 * PickerResult need not outlive the request. An empty completion is tolerated on each path.
 */
#include "platform/photos/screens/PickerResult.h"

#include "platform/foundation/Dispatch.h"
#include "platform/photos/ImageManager.h"

namespace platform::photos {

using namespace platform::foundation;

void PickerResult::loadImage(ImageCompletion completion) const {
    if (m_asset->mediaType() != MediaType::Image) {
        // Posted rather than called inline, so a caller on the main queue gets control back before
        // its completion runs.
        dispatch::main().async([completion] {
            if (completion)
                completion(nullptr,
                           PhotosError::photos(PhotosErrorCode::InvalidInput, "the item is not a photo"));
        });
        return;
    }
    ImageRequestOptions options;
    options.deliveryMode = ImageRequestDeliveryMode::HighQualityFormat;
    options.networkAccessAllowed = true;
    ImageManager::defaultManager().requestImageForAsset(
        m_asset, kImageManagerMaximumSize, ContentMode::AspectFit, options,
        [completion](graphics::ImagePtr image, const ImageRequestInfo& info) {
            if (!completion) return;
            // An image wins over an error reported with it. With neither, the Cancelled error
            // stands in, so the completion is not left with two empty arguments.
            if (image)
                completion(image, std::nullopt);
            else
                completion(nullptr, info.error
                                        ? info.error
                                        : PhotosError::photos(PhotosErrorCode::Cancelled, "cancelled"));
        });
}

void PickerResult::loadVideoFile(FileCompletion completion) const {
    if (m_asset->mediaType() != MediaType::Video) {
        dispatch::main().async([completion] {
            if (completion)
                completion(std::nullopt,
                           PhotosError::photos(PhotosErrorCode::InvalidInput, "the item is not a video"));
        });
        return;
    }
    VideoRequestOptions options;
    options.networkAccessAllowed = true;
    ImageManager::defaultManager().requestAVAssetForVideo(
        m_asset, options, [completion](std::shared_ptr<media::Asset> video, const ImageRequestInfo& info) {
            // The path and the error are copied out here because the block below runs later, when
            // the info reference may no longer be valid.
            std::optional<std::filesystem::path> file;
            if (video) file = video->path();
            auto error = info.error;
            dispatch::main().async([completion, file, error] {
                if (completion) completion(file, file ? std::nullopt : error);
            });
        });
}

} // namespace platform::photos
