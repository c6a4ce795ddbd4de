/*
 * Holds a colourisation job's images and steps them one replacement back. The grey copy is rebuilt
 * with each new input, so the two always change together.
 */
#include "serverprocessing/ImageRequestModel.h"

#include "serverprocessing/ColorizationFirebase.h"
#include "ui/ImageEffects.h"

namespace tintora {

ImageRequestModel::ImageRequestModel(const platform::graphics::ImagePtr& image) {
    const auto& settings = ColorizationFirebase::shared();
    if (!settings.pingURL.empty()) pingURL = settings.pingURL;
    if (!settings.modelURL.empty()) url = settings.modelURL;
    inputImage = image;
    bwInputImage = image ? ImageEffects::noirImage(image) : nullptr;
}

void ImageRequestModel::replaceInput(const platform::graphics::ImagePtr& image) {
    // Saved before being overwritten; a second replacement drops the older set.
    prevInputImage = inputImage;
    prevOutputImage = outputImage;
    prevBWImage = bwInputImage;
    inputImage = image;
    bwInputImage = image ? ImageEffects::noirImage(image) : nullptr;
    outputImage = nullptr;
}

void ImageRequestModel::restorePrevious() {
    // The saved input marks that there is something to undo; clearing it below makes a second call
    // do nothing.
    if (!prevInputImage) return;
    inputImage = prevInputImage;
    outputImage = prevOutputImage;
    bwInputImage = prevBWImage;
    prevInputImage = nullptr;
    prevOutputImage = nullptr;
    prevBWImage = nullptr;
}

} // namespace tintora
