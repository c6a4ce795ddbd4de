#include "platform/ml/SubjectSegmenter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {

// A network's map is an answer where it is decisive: fewer of its pixels are unsure (a subject weight
// strictly between kUnsureBelow and kUnsureAbove of 255, about 0.1 and 0.9) than it calls subject, and
// it calls at least kMinSubjectShare of the photo subject. It is unsure where its training did not
// reach (a flower filling the frame, a leaf among leaves, a cluttered desk): the object detector and
// the salient-object rules answer those.
constexpr int kUnsureBelow = 25;
constexpr int kUnsureAbove = 230;
constexpr double kMinSubjectShare = 0.001;

bool decisive(const GreyMask& map) {
    const bool dark = map.polarity() == MaskPolarity::SubjectDark;
    std::size_t subject = 0, unsure = 0;
    for (const std::uint8_t v : map.pixels()) {
        const int weight = dark ? 255 - v : v;
        if (weight >= 128) ++subject;
        if (weight > kUnsureBelow && weight < kUnsureAbove) ++unsure;
    }
    return subject > 0 && static_cast<double>(subject) >= kMinSubjectShare * map.pixels().size() &&
           unsure < subject;
}

} // namespace

SubjectSegmenter::SubjectSegmenter() : SubjectSegmenter(Options{}) {}

SubjectSegmenter::SubjectSegmenter(Options options)
    : m_modelName(std::move(options.modelName)), m_resourcesDir(std::move(options.resourcesDir)),
      m_modelOptions(options.model),
      m_fallback(options.fallback, &FaceDetector::shared(), std::move(options.objects)) {}

const SegmentationModel* SubjectSegmenter::model() const {
    std::call_once(m_loaded, [this] {
        foundation::trace::Span span("mask.subject.load");
        if (m_modelName.empty()) {
            m_modelError = "no model configured";
            return;
        }
        m_model = SegmentationModel::load(m_modelName, m_resourcesDir, m_modelOptions, &m_modelError);
        if (m_model) return;
        // The network is optional (a build made without scripts/setup's download has none): its
        // absence is logged without naming a file; a file that is there but unusable is named.
        if (m_modelError.rfind("no model file", 0) == 0)
            log::info(
                "SubjectSegmenter: no salient-object network is installed; using the model-free fallback");
        else
            log::info("SubjectSegmenter: using the model-free fallback (" + m_modelError + ")");
    });
    return m_model.get();
}

SubjectSegmenter& SubjectSegmenter::shared() {
    static SubjectSegmenter segmenter([] {
        Options options;
        options.objects = ObjectDetectionNetwork::shared();
        return options;
    }());
    return segmenter;
}

std::optional<GreyMask> SubjectSegmenter::networkMask(const graphics::Image& image, MaskPolarity polarity,
                                                      int outputWidth, int outputHeight,
                                                      GreyMask& unsure) const {
    const SegmentationModel* network = model();
    if (!network) return std::nullopt;
    foundation::trace::Span forward("mask.subject.forward");
    auto map = network->predictAtModelSize(image, polarity);
    forward.end();
    if (!map) return std::nullopt; // the run failed (logged): the fallback answers
    if (!decisive(*map)) {
        log::info(
            "SubjectSegmenter: the network is unsure of this photo's subject; using the model-free fallback");
        unsure = std::move(*map);
        return std::nullopt;
    }
    // The map is the network's own size, soft and stretched: its outline is settled on the photo.
    foundation::trace::Span fit("mask.subject.fit");
    if (auto fitted = m_fallback.fitToPhoto(image, *map, polarity, outputWidth, outputHeight)) return fitted;
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = image.uprightPixelWidth();
        outputHeight = image.uprightPixelHeight();
    }
    return std::move(*map).resized(outputWidth, outputHeight);
}

std::optional<GreyMask> SubjectSegmenter::mask(const graphics::ImagePtr& image, MaskPolarity polarity,
                                               int outputWidth, int outputHeight) const {
    if (!image || image->byteCount() == 0) return std::nullopt;
    GreyMask unsure;
    if (auto found = networkMask(*image, polarity, outputWidth, outputHeight, unsure)) return found;
    return heldToMap(*image, m_fallback.detect(*image, polarity, outputWidth, outputHeight), unsure);
}

std::optional<GreyMask> SubjectSegmenter::mask(const graphics::ImagePtr& image, const GreyMask& sureSubject,
                                               MaskPolarity polarity, int outputWidth, int outputHeight,
                                               SureSubjectSource source) const {
    if (!image || image->byteCount() == 0) return std::nullopt;
    GreyMask unsure;
    if (auto found = networkMask(*image, polarity, outputWidth, outputHeight, unsure)) return found;
    return heldToMap(
        *image, m_fallback.detect(*image, sureSubject, polarity, outputWidth, outputHeight, nullptr, source),
        unsure);
}

std::optional<GreyMask> SubjectSegmenter::heldToMap(const graphics::Image& image,
                                                    std::optional<GreyMask> ruled,
                                                    const GreyMask& unsure) const {
    // An unsure map may still be sure of a part of the subject (a leaf's lobes among fallen leaves,
    // where the rules colour the leaves around it too): the rules' subject is held to the region
    // around that part.
    if (!ruled || unsure.empty()) return ruled;
    foundation::trace::Span span("mask.subject.held");
    if (auto held = m_fallback.boundByMap(image, *ruled, unsure)) return held;
    return ruled;
}

} // namespace platform::ml
