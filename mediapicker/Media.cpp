/*
 * Creates the records of picked items and answers questions about their type, identifier and
 * image. The image and video factories build on the plain one. An image that is not upright is
 * redrawn either when it is set or when it is first read.
 */
#include "mediapicker/Media.h"

#include "mediapicker/ImageBundleInfo.h"

namespace mediapicker {

using platform::graphics::ImagePtr;
using platform::graphics::Orientation;

MediaPtr Media::initMediaWithPHAsset(AssetPtr asset) {
    auto m = std::make_shared<Media>();
    m->mediaAsset = std::move(asset);
    return m;
}

MediaPtr Media::initMediaWithPHAssetImage(AssetPtr asset, ImagePtr image) {
    auto m = initMediaWithPHAsset(std::move(asset));
    // Stored directly rather than through setImage, which would redraw it now.
    m->imageMain = std::move(image);
    return m;
}

MediaPtr Media::initMediaWithPHAssetVideo(AssetPtr asset, VideoAssetPtr video) {
    auto m = initMediaWithPHAsset(std::move(asset));
    m->avVideoAsset = std::move(video);
    return m;
}

long Media::getMediaType() const {
    return mediaAsset ? static_cast<long>(mediaAsset->mediaType()) : 0;
}

std::optional<std::string> Media::getMediaIdentifier() const {
    if (!mediaAsset) return std::nullopt;
    return mediaAsset->localIdentifier();
}

ImagePtr Media::getMediaImage() {
    if (imageMain && imageMain->orientation() != Orientation::Up) {
        // The upright image replaces the stored one, so later reads skip this. If the redraw
        // fails, the image is returned as it is and the next read tries again.
        if (auto upright = ImageBundleInfo::scaleAndRotate(imageMain)) imageMain = upright;
    }
    return imageMain;
}

void Media::setImage(const ImagePtr& image) {
    if (image && image->orientation() != Orientation::Up) {
        auto upright = ImageBundleInfo::scaleAndRotate(image);
        imageMain = upright ? upright : image;
    } else {
        imageMain = image;
    }
}

bool Media::isVideoTypeSlowMo() const {
    // Without an asset the type is 0, so the test stops before mediaAsset is dereferenced.
    return getMediaType() == 2 && (mediaAsset->mediaSubtypes() & kHighFrameRateSubtype) != 0;
}

} // namespace mediapicker
