#pragma once
// Person segmentation of a photo: people light on a dark ground (a grey image), at the
// request's output size: the stored bitmap scaled to at most `kOutputLongestSide` pixels on its
// longer side. Works on the stored bitmap; the orientation flag is not applied.

#include "platform/graphics/Image.h"

namespace tintora {

class SegmentationWithVision {
public:
    static constexpr int kOutputLongestSide = 512;
    // Nothing (with "Missing required images") for an image without pixels, or when the
    // segmentation fails ("Error generating person segmentation mask").
    static platform::graphics::ImagePtr personSegmentationMask(const platform::graphics::ImagePtr& image);
};

} // namespace tintora
