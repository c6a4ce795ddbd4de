/*
 * Runs the person segmenter on a photo's stored pixels and scales the mask to a size worked out
 * from the photo; each failure is logged and gives null.
 */
#include "selectivecolor/SegmentationWithVision.h"

#include "platform/foundation/Log.h"
#include "platform/ml/PersonSegmenter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tintora {

platform::graphics::ImagePtr
SegmentationWithVision::personSegmentationMask(const platform::graphics::ImagePtr& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) {
        platform::foundation::log::info("Missing required images");
        return nullptr;
    }
    auto stored = image->withOrientation(platform::graphics::Orientation::Up)->withScale(1.0);
    const int w = stored->pixelWidth(), h = stored->pixelHeight();
    // The cap of 1.0 keeps small photos from being enlarged. A 4000 x 3000 photo gives f = 0.128
    // and a 512 x 384 mask; the lower bound of 1 stops a very narrow side from rounding to zero.
    const double f = std::min(1.0, static_cast<double>(kOutputLongestSide) / std::max(w, h));
    const int ow = std::max(1, static_cast<int>(std::lround(w * f)));
    const int oh = std::max(1, static_cast<int>(std::lround(h * f)));
    static const platform::ml::PersonSegmenter segmenter;
    auto mask = segmenter.personSegmentationMask(stored, platform::ml::MaskPolarity::SubjectLight);
    if (!mask || mask->empty()) {
        platform::foundation::log::info("Error generating person segmentation mask");
        return nullptr;
    }
    return std::move(*mask).resized(ow, oh).toImage();
}

} // namespace tintora
