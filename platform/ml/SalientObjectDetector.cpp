#include "platform/ml/SalientObjectDetector.h"

#include "platform/ml/MlModule.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace platform::ml {

namespace {
// GrabCut needs a few pixels of each kind; tiny photos are worked on at this size at least.
constexpr int kMinWorkingSide = 16;
} // namespace

SalientObjectDetector::SalientObjectDetector() : SalientObjectDetector(Options{}) {}

SalientObjectDetector::SalientObjectDetector(Options options, const FaceDetector* faces,
                                             std::shared_ptr<const ObjectDetectionNetwork> objects)
    : m_options(options), m_faces(faces), m_objects(std::move(objects)) {
    m_options.workingSide = std::clamp(m_options.workingSide, kMinWorkingSide, 4096);
    m_options.coarseSide = std::clamp(m_options.coarseSide, kMinWorkingSide, m_options.workingSide);
    m_options.superpixels = std::clamp(m_options.superpixels, 16, 2000);
    m_options.iterations = std::clamp(m_options.iterations, 1, 20);
    m_options.minConfidence = std::clamp(m_options.minConfidence, 0.0, 1.0);
    m_options.minObjectScore = std::clamp(m_options.minObjectScore, 0.0, 1.0);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image, MaskPolarity polarity,
                                                      int outputWidth, int outputHeight,
                                                      SalientObjectReport* report) const {
    return run(image, nullptr, nullptr, polarity, outputWidth, outputHeight, report);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image,
                                                      const std::vector<FaceObservation>& faces,
                                                      MaskPolarity polarity, int outputWidth,
                                                      int outputHeight, SalientObjectReport* report) const {
    return run(image, &faces, nullptr, polarity, outputWidth, outputHeight, report);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image,
                                                      const GreyMask& sureSubject, MaskPolarity polarity,
                                                      int outputWidth, int outputHeight,
                                                      SalientObjectReport* report) const {
    return run(image, nullptr, &sureSubject, polarity, outputWidth, outputHeight, report);
}

std::optional<GreyMask> SalientObjectDetector::run(const graphics::Image& image,
                                                   const std::vector<FaceObservation>* knownFaces,
                                                   const GreyMask* sureSubject, MaskPolarity polarity,
                                                   int outputWidth, int outputHeight,
                                                   SalientObjectReport* report) const {
    // Without the module the photo cannot be processed at all (the module says why, once).
    const auto* functions = MlModule::functions();
    if (!functions) {
        if (report) *report = {};
        return std::nullopt;
    }
    if (m_objects && !knownFaces) {
        const auto start = std::chrono::steady_clock::now();
        const auto objects = m_objects->detect(image, m_options.minObjectScore, 1);
        const double detectTime =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!objects.empty()) {
            auto mask = functions->cutObject(m_options, image, objects.front(), sureSubject, polarity,
                                             outputWidth, outputHeight, report);
            if (mask) {
                if (report) {
                    report->fromObject = true;
                    report->detect = detectTime;
                }
                return mask;
            }
        }
        auto mask = functions->detectSubject(m_options, m_faces, image, knownFaces, sureSubject, polarity,
                                             outputWidth, outputHeight, report);
        if (report) report->detect = detectTime;
        return mask;
    }
    return functions->detectSubject(m_options, m_faces, image, knownFaces, sureSubject, polarity, outputWidth,
                                    outputHeight, report);
}

} // namespace platform::ml
