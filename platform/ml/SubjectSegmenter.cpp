#include "platform/ml/SubjectSegmenter.h"

#include "platform/foundation/Log.h"

namespace platform::ml {

namespace log = platform::foundation::log;

SubjectSegmenter::SubjectSegmenter() : SubjectSegmenter(Options{}) {}

SubjectSegmenter::SubjectSegmenter(Options options)
    : m_fallback(options.fallback, &FaceDetector::shared(), std::move(options.objects)) {
    if (options.modelName.empty()) {
        m_modelError = "no model configured";
        return;
    }
    m_model = SegmentationModel::load(options.modelName, options.resourcesDir, options.model, &m_modelError);
    if (m_model) return;
    // The network is optional and nothing installs it by default: its absence is the usual
    // case and the log names no file; a file that is there but unusable is named.
    if (m_modelError.rfind("no model file", 0) == 0)
        log::info("SubjectSegmenter: no salient-object network is installed; using the model-free fallback");
    else
        log::info("SubjectSegmenter: using the model-free fallback (" + m_modelError + ")");
}

SubjectSegmenter& SubjectSegmenter::shared() {
    static SubjectSegmenter segmenter([] {
        Options options;
        options.objects = ObjectDetectionNetwork::shared();
        return options;
    }());
    return segmenter;
}

std::optional<GreyMask> SubjectSegmenter::mask(const graphics::ImagePtr& image, MaskPolarity polarity,
                                               int outputWidth, int outputHeight) const {
    if (!image || image->byteCount() == 0) return std::nullopt;
    if (m_model) return m_model->predict(*image, polarity, outputWidth, outputHeight);
    return m_fallback.detect(*image, polarity, outputWidth, outputHeight);
}

std::optional<GreyMask> SubjectSegmenter::mask(const graphics::ImagePtr& image, const GreyMask& sureSubject,
                                               MaskPolarity polarity, int outputWidth, int outputHeight,
                                               SureSubjectSource source) const {
    if (!image || image->byteCount() == 0) return std::nullopt;
    if (m_model) return m_model->predict(*image, polarity, outputWidth, outputHeight);
    return m_fallback.detect(*image, sureSubject, polarity, outputWidth, outputHeight, nullptr, source);
}

} // namespace platform::ml
