/*
 * Makes saliency pictures with the shared subject segmenter and passes named feature values in and
 * out.
 */
#include "selectivecolor/u2netp.h"

#include "platform/ml/SubjectSegmenter.h"

namespace tintora {

// The segmenter is the shared instance; the object points to it without owning it.
std::shared_ptr<u2netp> u2netp::create(std::string*) {
    return std::make_shared<u2netp>(&platform::ml::SubjectSegmenter::shared());
}

platform::graphics::ImagePtr u2netp::prediction(const platform::graphics::ImagePtr& image) const {
    if (!model || !image) return nullptr;
    // Whatever orientation and scale the photo carried, the segmenter is given it as Up at scale
    // 1.
    auto stored = image->withOrientation(platform::graphics::Orientation::Up)->withScale(1.0);
    auto mask = model->mask(stored, platform::ml::MaskPolarity::SubjectLight, kOutputSize, kOutputSize);
    // A failed mask gives a null picture.
    return mask ? mask->toImage() : nullptr;
}

std::optional<MLFeatureValue> u2netpInput::featureValue(const std::string& featureName) const {
    if (featureName != kFeatureName) return std::nullopt;
    return MLFeatureValue{in_0, {}, {}};
}

std::vector<std::string> u2netpOutput::featureNames() const {
    return provider ? provider->featureNames() : std::vector<std::string>{};
}

std::optional<MLFeatureValue> u2netpOutput::featureValue(const std::string& featureName) const {
    return provider ? provider->featureValue(featureName) : std::nullopt;
}

} // namespace tintora
