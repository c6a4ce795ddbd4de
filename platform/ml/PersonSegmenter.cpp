#include "platform/ml/PersonSegmenter.h"

#include "platform/foundation/Log.h"

namespace platform::ml {

namespace log = platform::foundation::log;

PersonSegmenter::PersonSegmenter() : m_segmenter(&SubjectSegmenter::shared()) {}

PersonSegmenter::PersonSegmenter(const SubjectSegmenter& segmenter) : m_segmenter(&segmenter) {}

std::optional<GreyMask> PersonSegmenter::personSegmentationMask(const graphics::ImagePtr& image,
                                                                MaskPolarity polarity) const {
    if (!image || image->byteCount() == 0) {
        log::info("Missing required images");
        return std::nullopt;
    }
    auto mask = m_segmenter->mask(image, polarity);
    if (!mask) log::warning("Error generating person segmentation mask");
    return mask;
}

} // namespace platform::ml
