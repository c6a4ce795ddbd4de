#pragma once
// Person segmentation: the people in a photo as a grey map. On this system it runs the same
// back end as the subject segmentation (the installed network or the model-free fallback, which
// seeds itself with the faces it finds), so a portrait's person is the subject it returns.
//
// Synchronous and thread-safe.

#include "platform/graphics/Image.h"
#include "platform/ml/GreyMask.h"
#include "platform/ml/SubjectSegmenter.h"

#include <optional>

namespace platform::ml {

class PersonSegmenter {
public:
    // Uses the shared subject segmenter.
    PersonSegmenter();
    // Uses the given segmenter, which must outlive this object.
    explicit PersonSegmenter(const SubjectSegmenter& segmenter);

    // The person map at the upright photo's pixel size. Nothing (and the log line
    // "Missing required images") for an image without pixels; nothing when segmentation fails.
    std::optional<GreyMask> personSegmentationMask(const graphics::ImagePtr& image,
                                                   MaskPolarity polarity) const;

private:
    const SubjectSegmenter* m_segmenter;
};

} // namespace platform::ml
