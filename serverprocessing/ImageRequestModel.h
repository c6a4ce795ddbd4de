#pragma once
// One colourisation job: the photo, its grey copy (what is uploaded), the server's answer,
// and one level of the pair before the last replacement. The server addresses are copied
// from the settings when the model is made; before the database answered they are the
// built-in ones, so a model can always be made.

#include "serverprocessing/InputOutputImagePairProtocol.h"

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class ImageRequestModel : public InputOutputImagePairProtocol {
public:
    explicit ImageRequestModel(const platform::graphics::ImagePtr& inputImage);
    static std::shared_ptr<ImageRequestModel> create(const platform::graphics::ImagePtr& inputImage) {
        return std::make_shared<ImageRequestModel>(inputImage);
    }

    std::optional<std::string> pingURL;
    std::optional<std::string> url;
    platform::graphics::ImagePtr inputImage;
    platform::graphics::ImagePtr bwInputImage;
    platform::graphics::ImagePtr outputImage;
    platform::graphics::ImagePtr prevInputImage;
    platform::graphics::ImagePtr prevBWImage;
    platform::graphics::ImagePtr prevOutputImage;

    // A new photo for the same job; the output is cleared until the next success.
    void replaceInput(const platform::graphics::ImagePtr& image);
    // Undoes the last replacement (nothing without one).
    void restorePrevious();

    platform::graphics::ImagePtr pairInputImage() const override { return inputImage; }
    platform::graphics::ImagePtr pairOutputImage() const override { return outputImage; }
};

using ImageRequestModelPtr = std::shared_ptr<ImageRequestModel>;

} // namespace tintora
