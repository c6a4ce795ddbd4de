#pragma once
// The subject mask of a photo from whatever back end is installed: the segmentation network
// (an ONNX file in the resources' models folder) when present and loadable and decisive about the
// photo, otherwise the model-free salient-object fallback (the object detector and the salient-object
// rules). The model is looked for once, when it is first needed (a photo of a person never needs it:
// loading it checks it with a run of its own, which only the photos it answers should pay for).
//
// Synchronous and thread-safe; callers run it on a background queue.

#include "platform/graphics/Image.h"
#include "platform/ml/GreyMask.h"
#include "platform/ml/ObjectDetectionNetwork.h"
#include "platform/ml/SalientObjectDetector.h"
#include "platform/ml/SegmentationModel.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::ml {

struct SubjectSegmenterOptions {
    std::string modelName = "u2netp"; // resource name; the file is <modelName>.onnx; empty: no model
    std::string resourcesDir;         // empty: the app's resources folder
    SegmentationModelOptions model;
    SalientObjectOptions fallback;
    // The object detector that seeds the fallback's subject (none: its salient-object rules alone).
    std::shared_ptr<const ObjectDetectionNetwork> objects;
};

class SubjectSegmenter {
public:
    using Options = SubjectSegmenterOptions;

    SubjectSegmenter();
    explicit SubjectSegmenter(Options options);

    // The segmenter the app shares (default options with the shared object detector, created on
    // first use).
    static SubjectSegmenter& shared();

    // Whether the network is installed and loads (loading it on the first ask).
    bool hasModel() const { return model() != nullptr; }
    // Why there is no model ("" when there is one).
    const std::string& modelError() const {
        model();
        return m_modelError;
    }

    // The mask at the upright photo's pixel size, or at `outputWidth` × `outputHeight` when both
    // are positive. Nothing for an image without pixels or when the back end fails (logged).
    std::optional<GreyMask> mask(const graphics::ImagePtr& image, MaskPolarity polarity, int outputWidth = 0,
                                 int outputHeight = 0) const;
    // The same, with part of the subject already known (see `SalientObjectDetector`): the model-free
    // fallback keeps it as sure subject; the network needs no seed and does not use it.
    std::optional<GreyMask> mask(const graphics::ImagePtr& image, const GreyMask& sureSubject,
                                 MaskPolarity polarity, int outputWidth = 0, int outputHeight = 0,
                                 SureSubjectSource source = SureSubjectSource::Caller) const;

private:
    // The network's map at the size asked for, where it is decisive about the photo's subject;
    // nothing otherwise (no network, a failed run, an unsure map: that map, at the network's own size,
    // is then left in `unsure`).
    std::optional<GreyMask> networkMask(const graphics::Image& image, MaskPolarity polarity, int outputWidth,
                                        int outputHeight, GreyMask& unsure) const;
    // The fallback's answer `ruled`, held to the region the unsure map places the subject in.
    std::optional<GreyMask> heldToMap(const graphics::Image& image, std::optional<GreyMask> ruled,
                                      const GreyMask& unsure) const;

    // The network, loaded on the first call from any thread; nullptr when there is none.
    const SegmentationModel* model() const;

    std::string m_modelName;
    std::string m_resourcesDir;
    SegmentationModelOptions m_modelOptions;
    mutable std::once_flag m_loaded;
    mutable std::shared_ptr<SegmentationModel> m_model;
    mutable std::string m_modelError;
    SalientObjectDetector m_fallback;
};

} // namespace platform::ml
