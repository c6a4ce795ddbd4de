#pragma once
// The OpenCV half of the machine-learning layer, loaded when it is first needed.
//
// OpenCV and what it brings (its network, detection and geometry libraries, protobuf, TBB, LAPACK
// and BLAS) are libraries whose loading and relocation would otherwise come before `main` on every
// start, headless runs and tests included, although only masks and face checks use them. The
// classes of this folder are therefore a front without OpenCV; everything that runs OpenCV lives
// in a shared module (libplatform_ml_opencv.so, built beside this library) that the front opens
// with `dlopen` on the first call that needs it and keeps for the rest of the run. The module
// hands back one table of functions through a C entry point.
//
// The module is looked for next to this library, then at the place the build put it
// ($TINTORA_ML_MODULE names another file, for tests). When it cannot be loaded the reason is
// logged once and every caller gets the answer it gets when a model is missing or cannot run: no
// faces, no network, no mask (the editors then start from the plain photo).

#include "platform/graphics/Image.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/GreyMask.h"
#include "platform/ml/ObjectDetectionNetwork.h"
#include "platform/ml/PersonSegmentationNetwork.h"
#include "platform/ml/SalientObjectDetector.h"
#include "platform/ml/SegmentationModel.h"
#include "platform/ml/TfliteNetwork.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ml {

// Which boxes a detected object's cut takes, and how: `Bounded` only one covering at most half the
// photo (around a larger one there is too little ground to learn from), `AnySize` any, and `Trim` any,
// quickly and at the size asked for without fitting it to the photo's edges: such a cut only trims
// the salient-object rules' subject.
enum class ObjectCut { Bounded, AnySize, Trim };

// The functions the module gives the front, one per piece of work that needs OpenCV. The front
// and the module are built together; the version guards against a module left from another build.
struct MlModuleFunctions {
    static constexpr std::uint32_t kVersion = 7;
    std::uint32_t version = kVersion;

    // GreyMask
    GreyMask (*resizeMask)(const GreyMask& mask, int width, int height);
    GreyMask (*maskFromImage)(const graphics::Image& image, MaskPolarity polarity);

    // FaceDetector: a cascade file loaded (nullptr when it cannot be read), faces on a photo.
    std::shared_ptr<FaceDetector::Cascade> (*loadCascade)(const std::string& path);
    std::vector<FaceObservation> (*detectFaces)(const FaceDetector& detector, const graphics::Image& image);

    // TfliteNetwork: `inputShape` receives the input's height, width and channels.
    std::shared_ptr<TfliteNetwork::Impl> (*loadNetwork)(const std::vector<std::uint8_t>& bytes,
                                                        int inputShape[3], std::string* error);
    std::vector<float> (*runNetwork)(TfliteNetwork::Impl& network, const int inputShape[3],
                                     const std::vector<float>& nhwc, std::vector<int>* shape);
    void (*forwardAgain)(TfliteNetwork::Impl& network);

    // SegmentationModel
    std::shared_ptr<SegmentationModel::Impl> (*loadModel)(const std::string& path,
                                                          const SegmentationModelOptions& options,
                                                          std::string* error);
    std::optional<GreyMask> (*predictAtModelSize)(SegmentationModel::Impl& model,
                                                  const SegmentationModelOptions& options,
                                                  const graphics::Image& image, MaskPolarity polarity);
    SegmentationRunner (*modelRunner)(const SegmentationModel::Impl& model);
    void (*forwardModelAgain)(SegmentationModel::Impl& model);

    // SalientObjectDetector (options already clamped by the detector). Once `stop` (or nullptr) is set,
    // the rules give up at their next step with an empty answer: the caller no longer needs it.
    std::optional<GreyMask> (*detectSubject)(const SalientObjectOptions& options, const FaceDetector* faces,
                                             const graphics::Image& image,
                                             const std::vector<FaceObservation>* knownFaces,
                                             const GreyMask* sureSubject, MaskPolarity polarity,
                                             int outputWidth, int outputHeight, SalientObjectReport* report,
                                             const std::atomic<bool>* stop);
    // The subject cut out inside an object's box (options already clamped by the detector); a box
    // covering most of the photo only as `ObjectCut::AnySize` or `ObjectCut::Trim`.
    std::optional<GreyMask> (*cutObject)(const SalientObjectOptions& options, const graphics::Image& image,
                                         const ObjectDetection& object, ObjectCut how,
                                         const GreyMask* sureSubject, MaskPolarity polarity, int outputWidth,
                                         int outputHeight, SalientObjectReport* report);
    // A segmentation network's map (any size, its own polarity) fitted to the photo (options already
    // clamped by the detector): the subject at `outputWidth` × `outputHeight` (the upright photo's size
    // when 0) in `polarity`.
    std::optional<GreyMask> (*fitMapToPhoto)(const SalientObjectOptions& options,
                                             const graphics::Image& image, const GreyMask& map,
                                             MaskPolarity polarity, int outputWidth, int outputHeight);
    // The salient-object rules' subject `ruled` less the ground in it that `cut` (the object's cut,
    // at any size) leaves out and that runs out to the edge of the object's box; the caller's sure
    // subject (or nullptr) is kept.
    std::optional<GreyMask> (*trimToObject)(const GreyMask& ruled, const GreyMask& cut,
                                            const ObjectDetection& object, const GreyMask* sureSubject);
    // The salient-object rules' subject `ruled` held to the region where a segmentation network's
    // unsure map (any size, its own polarity) places the subject; nothing where the map gives no such
    // region or the rules' subject keeps to it (see SalientObjectDetector::boundByMap).
    std::optional<GreyMask> (*boundByMap)(const SalientObjectOptions& options, const graphics::Image& image,
                                          const GreyMask& ruled, const GreyMask& map);

    // ObjectDetectionNetwork: the graph, its weights and the weights' file name (which the graph must
    // name); `inputSide` gives the square input's side to run at (0: the graph's own) and receives it.
    std::shared_ptr<ObjectDetectionNetwork::Impl> (*loadObjectNetwork)(
        const std::vector<std::uint8_t>& graph, const std::vector<std::uint8_t>& weights,
        const std::string& weightsName, int* inputSide, std::string* error);
    std::vector<ObjectDetection> (*detectObjects)(ObjectDetectionNetwork::Impl& network,
                                                  const graphics::Image& image, double minScore,
                                                  int maxResults);
    void (*forwardObjectsAgain)(ObjectDetectionNetwork::Impl& network);

    // PersonSegmentationNetwork
    std::optional<PersonFind> (*locatePerson)(const TfliteNetwork& square, const TfliteNetwork& landscape,
                                              const graphics::Image& image, PersonStageTimes* times,
                                              const std::function<void(const PersonFind&)>& located);
    bool (*confirmFace)(const FaceDetector* faces, const graphics::Image& image, const PersonFind& found);
    GreyMask (*drawPerson)(const graphics::Image& image, const PersonFind& found, MaskPolarity polarity,
                           int width, int height);
};

class MlModule {
public:
    // The module's functions, loading it on the first call from any thread: a call while a load is
    // in flight waits for it, so the module is opened once. nullptr when it cannot be loaded, with
    // the reason in `error` (logged once, at the failed load).
    static const MlModuleFunctions* functions(std::string* error = nullptr);

    // Starts loading the module on a background queue, so that the first mask or face check pays
    // nothing for it. Does nothing once loaded or started.
    static void preload();

    // The module file the next load opens: $TINTORA_ML_MODULE when set, then the module next to
    // this library, then where the build put it.
    static std::string path();
};

} // namespace platform::ml

// The module's entry point: its functions when `version` is the one it was built with, nullptr
// otherwise.
extern "C" const platform::ml::MlModuleFunctions* tintora_ml_opencv_module(std::uint32_t version);
