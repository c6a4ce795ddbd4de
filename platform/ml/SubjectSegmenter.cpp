#include "platform/ml/SubjectSegmenter.h"

#include "platform/foundation/Log.h"

namespace platform::ml {

namespace log = platform::foundation::log;

SubjectSegmenter::SubjectSegmenter() : SubjectSegmenter(Options{}) {}

SubjectSegmenter::SubjectSegmenter(Options options) : m_fallback(options.fallback) {
    if (options.modelName.empty()) {
        m_modelError = "no model configured";
        return;
    }
    m_model = SegmentationModel::load(options.modelName, options.resourcesDir, options.model, &m_modelError);
    if (!m_model) log::info("SubjectSegmenter: using the model-free fallback (" + m_modelError + ")");
}

SubjectSegmenter& SubjectSegmenter::shared() {
    static SubjectSegmenter segmenter;
    return segmenter;
}

std::optional<GreyMask> SubjectSegmenter::mask(const graphics::ImagePtr& image, MaskPolarity polarity,
                                               int outputWidth, int outputHeight) const {
    if (!image || image->byteCount() == 0) return std::nullopt;
    if (m_model) return m_model->predict(*image, polarity, outputWidth, outputHeight);
    return m_fallback.detect(*image, polarity, outputWidth, outputHeight);
}

std::optional<GreyMask> SubjectSegmenter::mask(const graphics::ImagePtr& image, const GreyMask& sureSubject,
                                               MaskPolarity polarity, int outputWidth,
                                               int outputHeight) const {
    if (!image || image->byteCount() == 0) return std::nullopt;
    if (m_model) return m_model->predict(*image, polarity, outputWidth, outputHeight);
    return m_fallback.detect(*image, sureSubject, polarity, outputWidth, outputHeight);
}

} // namespace platform::ml
