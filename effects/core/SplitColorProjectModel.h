#pragma once
// The split-colour effect's state: the photo, the masked photo (the subject cut out) that
// every pass reads, the mask, and the values of the four tabs. Spread s is kept as
// `radius` = -s (copies move opposite to their sector angle); `blendValue` = min(s / 0.1, 1)
// fades the effect in. Lives in memory only.

#include "effects/core/CurrentMode.h"
#include "effects/core/ImageModel.h"
#include "effects/core/MaskedMetalDrawer.h"

#include <memory>

namespace tintora {

class SplitColorProjectModel {
public:
    // Nothing when the photo or the masked photo cannot be made (no pixels, no GPU).
    static std::shared_ptr<SplitColorProjectModel> create(const platform::graphics::ImagePtr& image,
                                                          const platform::graphics::ImagePtr& maskImage);
    // The same from the photo's model made beforehand.
    static std::shared_ptr<SplitColorProjectModel> create(std::shared_ptr<ImageModel> original,
                                                          const platform::graphics::ImagePtr& maskImage);
    SplitColorProjectModel(std::shared_ptr<ImageModel> original,
                           const platform::graphics::ImagePtr& maskImage);

    std::shared_ptr<ImageModel> originalImageModel;
    std::shared_ptr<ImageModel> maskedImageModel;
    platform::graphics::ImagePtr maskImage;
    double radius = 0;
    double offsetAngle = 0;
    float sliderOffsetAngle = 0;
    int totalSplit = 2;
    double offsetColorAngle = 0;
    float sliderOffsetColorAngle = 0;
    double aspectRatio = 1;
    float blendValue = 0;
    std::shared_ptr<MaskedMetalDrawer> maskDrawer = std::make_shared<MaskedMetalDrawer>();

    // Stores the mask and rebuilds the masked photo from it.
    void updateMask(const platform::graphics::ImagePtr& mask);
    void setSliderValue(float value, CurrentMode mode);
    // The value a tab's slider shows (rays: the ray count).
    float sliderValue(CurrentMode mode) const;
};

} // namespace tintora
