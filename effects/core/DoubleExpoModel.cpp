/*
 * Holds the photo, the cut-out and the overlay as image models and derives the overlay's geometry
 * from them. The constructors funnel into the last one, which stores the models before building
 * the cut-out, because the cut-out is drawn from the photo's texture. Frame and transform are
 * computed afresh on each call, so they follow a replaced overlay at once.
 */
#include "effects/core/DoubleExpoModel.h"

#include "effects/core/MaskedMetalDrawer.h"
#include "platform/graphics/ImageUtils.h"

#include <algorithm>

namespace tintora {

using platform::graphics::AffineTransform;
using platform::graphics::ImagePtr;
using platform::graphics::Rect;

ImagePtr DoubleExpoModel::normalised(const ImagePtr& image) {
    if (!image) return nullptr;
    auto upright = platform::graphics::ImageUtils::drawUpright(image);
    if (!upright || upright->scale() == 1.0) return upright;
    // Only the scale changes: 600 by 400 pixels at scale 2 come back as the same 600 by 400 pixels
    // at scale 1.
    return platform::graphics::Image::create(upright->pixelWidth(), upright->pixelHeight(), upright->pixels(),
                                             1.0);
}

DoubleExpoModel::DoubleExpoModel(ImagePtr originalImage, ImagePtr mask, ImagePtr overlayImage)
    : DoubleExpoModel(ImageModel::create(normalised(originalImage)), std::move(mask),
                      std::move(overlayImage)) {}

DoubleExpoModel::DoubleExpoModel(std::shared_ptr<ImageModel> original, ImagePtr mask, ImagePtr overlayImage)
    : DoubleExpoModel(std::move(original), std::move(mask), ImageModel::create(normalised(overlayImage))) {}

DoubleExpoModel::DoubleExpoModel(std::shared_ptr<ImageModel> original, ImagePtr mask,
                                 std::shared_ptr<ImageModel> overlay) {
    originalImageModel = std::move(original);
    overlayImageModel = std::move(overlay);
    // Overwrites whatever opacity a model made beforehand carried.
    if (overlayImageModel) overlayImageModel->opacity = kInitialOpacity;
    setMask(mask);
}

bool DoubleExpoModel::isComplete() const {
    return originalImageModel && originalImageModel->texturMTL && maskedImageModel &&
           maskedImageModel->texturMTL && overlayImageModel && overlayImageModel->texturMTL;
}

platform::graphics::Size DoubleExpoModel::photoSize() const {
    if (!originalImageModel || !originalImageModel->image) return {0, 0};
    return originalImageModel->image->size();
}

void DoubleExpoModel::setMask(const ImagePtr& mask) {
    maskImage = mask;
    // The old cut-out goes first, so a null mask or a missing photo leaves none and `isComplete()`
    // turns false.
    maskedImageModel.reset();
    auto photo = originalImage();
    if (!photo || !mask) return;
    MaskedMetalDrawer drawer;
    // Drawn from the photo's own texture, and the pass's target is the cut-out's texture: no
    // photo-sized picture is uploaded for it, and its pixels are read back only if asked for.
    maskedImageModel = ImageModel::createFromTexture(
        drawer.makeMaskedTexture(originalImageModel->texturMTL, normalised(mask)));
}

bool DoubleExpoModel::replaceOverlay(const ImagePtr& image) {
    auto fresh = ImageModel::create(normalised(image));
    if (!fresh) return false;
    if (!overlayImageModel) {
        fresh->opacity = kInitialOpacity;
        overlayImageModel = fresh;
        return true;
    }
    // The fields are copied into the existing model instead of swapping the pointer: opacity and
    // transformation stay, and other holders of the model see the new picture.
    overlayImageModel->image = fresh->image;
    overlayImageModel->thumb = fresh->thumb;
    overlayImageModel->texturMTL = fresh->texturMTL;
    return true;
}

Rect DoubleExpoModel::overlayFrame() const {
    const auto photo = photoSize();
    if (!overlayImageModel || !overlayImageModel->image) return Rect(0, 0, photo.width, photo.height);
    const auto o = overlayImageModel->image->size();
    if (o.width <= 0 || o.height <= 0) return Rect(0, 0, photo.width, photo.height);
    const double W = photo.width, H = photo.height;
    // The larger ratio covers both axes. A 500 by 200 overlay on a 1000 by 800 photo gives max(2,
    // 4) = 4, so the frame is 2000 by 800 at (-500, 0).
    const double d = std::max(W / o.width, H / o.height);
    return Rect(W / 2 - o.width * d / 2, H / 2 - o.height * d / 2, o.width * d, o.height * d);
}

AffineTransform DoubleExpoModel::overlayTransform() const {
    if (!overlayImageModel) return AffineTransform::identity();
    const auto& t = *overlayImageModel->transformation;
    const auto photo = photoSize();
    // The shift comes last so that it is neither scaled nor rotated. On a 1000 by 800 photo a
    // translation of (0.5, 0.5) moves by (250, -200): right, and up in y-down space.
    return AffineTransform::scale(t.scale.width, t.scale.height)
        .concat(AffineTransform::rotation(-t.rotation))
        .concat(AffineTransform::translation(photo.width / 2 * t.translation.width,
                                             -photo.height / 2 * t.translation.height));
}

} // namespace tintora
