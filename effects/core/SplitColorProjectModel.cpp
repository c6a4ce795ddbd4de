/*
 * Pairs a photo with its mask, derives the cut-out texture from the two, and converts between
 * slider positions and the numbers kept for rendering. The constructor accepts missing input and
 * may leave maskedImageModel empty; create turns that into a null result, so it is the checked way
 * in. updateMask runs once during construction and can be called again with a new mask.
 */
#include "effects/core/SplitColorProjectModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tintora {

std::shared_ptr<SplitColorProjectModel>
SplitColorProjectModel::create(const platform::graphics::ImagePtr& image,
                               const platform::graphics::ImagePtr& maskImage) {
    return create(ImageModel::create(image), maskImage);
}

std::shared_ptr<SplitColorProjectModel>
SplitColorProjectModel::create(std::shared_ptr<ImageModel> original,
                               const platform::graphics::ImagePtr& maskImage) {
    if (!original || !maskImage) return nullptr;
    auto model = std::make_shared<SplitColorProjectModel>(std::move(original), maskImage);
    // The constructor cannot return a failure, so an empty cut-out is the sign that drawing it did
    // not work.
    if (!model->maskedImageModel) return nullptr;
    return model;
}

SplitColorProjectModel::SplitColorProjectModel(std::shared_ptr<ImageModel> original,
                                               const platform::graphics::ImagePtr& mask)
    : originalImageModel(std::move(original)) {
    if (originalImageModel && originalImageModel->image) {
        const auto size = originalImageModel->image->size();
        // Height over width: a 400 x 200 photo gives 0.5. A zero width keeps the default of 1
        // instead of dividing by zero.
        if (size.width > 0) aspectRatio = size.height / size.width;
    }
    updateMask(mask);
}

void SplitColorProjectModel::updateMask(const platform::graphics::ImagePtr& mask) {
    maskImage = mask;
    if (!originalImageModel) return;
    // Drawn from the photo's own texture; the pass's target is the cut-out's texture, so no
    // photo-sized picture is uploaded for it, and its pixels are read back only if asked for.
    if (auto cutOut = maskDrawer->makeMaskedTexture(originalImageModel->texturMTL, mask))
        maskedImageModel = ImageModel::createFromTexture(std::move(cutOut));
}

void SplitColorProjectModel::setSliderValue(float value, CurrentMode mode) {
    constexpr double turn = 2 * std::numbers::pi;
    switch (mode) {
    case CurrentMode::spread:
        radius = -double(value);
        // Slider 0.05 gives a radius of -0.05 and a blend of 0.5; from 0.1 upward the blend stays
        // at 1.
        blendValue = std::min(value / 0.1f, 1.0f);
        break;
    case CurrentMode::angle:
        sliderOffsetAngle = value;
        // A fraction of a full turn in radians: 0.25 becomes about 1.571. The raw slider value is
        // kept beside it, so sliderValue returns exactly what was set.
        offsetAngle = double(value) * turn;
        break;
    case CurrentMode::color:
        sliderOffsetColorAngle = value;
        offsetColorAngle = double(value) * turn;
        break;
    case CurrentMode::rays:
        // The cast drops the fraction, so 5.9 gives 5 rays.
        totalSplit = int(value);
        break;
    }
}

float SplitColorProjectModel::sliderValue(CurrentMode mode) const {
    switch (mode) {
    case CurrentMode::spread:
        return float(std::abs(radius));
    case CurrentMode::angle:
        return sliderOffsetAngle;
    case CurrentMode::color:
        return sliderOffsetColorAngle;
    case CurrentMode::rays:
        return float(totalSplit);
    }
    return 0;
}

} // namespace tintora
