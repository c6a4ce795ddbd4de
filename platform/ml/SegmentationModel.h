#pragma once
// Runs a salient-object / person segmentation network from an ONNX file: on XNNPACK's operators
// where our builder of the graph reads every operation it uses (several times faster on a CPU),
// otherwise through OpenCV's DNN module. The photo is stretched to the network's input (aspect not kept; the
// map is stretched back), fed as normalised planar colour, and the first output's first channel is read as a
// saliency map: subject high, background low.
//
// Thread-safe: `predict` may be called from several threads; runs of one model are serialised.
// Loading works out the shapes the network gives an input of the options' size, so a file that
// parses but does not fit that input or gives no map is reported as "no model" up front rather than
// failing on the first photo; a run that still fails gives nothing for that photo (logged).

#include "platform/graphics/Image.h"
#include "platform/ml/GreyMask.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace platform::ml {

enum class SegmentationOutputRange {
    ZeroToOne,     // probabilities: 0 → background, 1 → subject
    MinusOneToOne, // −1 → black, 0 → mid grey, 1 → white
    MinMax,        // stretched so the map's own minimum and maximum become 0 and 255
};

// What runs a network.
enum class SegmentationRunner {
    Fastest,   // as an option: XNNPACK where it builds the graph, otherwise OpenCV's DNN module
    Xnnpack,   // as an option: XNNPACK or no model
    OpenCvDnn, // as an option: OpenCV's DNN module or no model
};

// How photos are fed to the network and its output read.
struct SegmentationModelOptions {
    int inputWidth = 320;
    int inputHeight = 320;
    bool rgb = true; // channel order of the input planes
    // Per channel (in the input's channel order) on values scaled to 0…1: (v − mean) / std.
    std::array<float, 3> mean{0.485f, 0.456f, 0.406f};
    std::array<float, 3> std{0.229f, 0.224f, 0.225f};
    SegmentationOutputRange outputRange = SegmentationOutputRange::ZeroToOne;
    SegmentationRunner runner = SegmentationRunner::Fastest;
};

class SegmentationModel {
public:
    using OutputRange = SegmentationOutputRange;
    using Options = SegmentationModelOptions;

    // `<folder>/<resourceName>.onnx`; the folder defaults to the "models" folder of the app's
    // resources (in the build tree, the one the build copies the models into).
    static std::string modelPath(const std::string& resourceName, const std::string& folder = {});

    // nullptr when the file is absent, unreadable or not a runnable network; `error` (if given)
    // then says why. Absence is normal (no model installed) and is not logged as a fault.
    static std::shared_ptr<SegmentationModel> load(const std::string& resourceName,
                                                   const std::string& folder = {},
                                                   const Options& options = {}, std::string* error = nullptr);
    static std::shared_ptr<SegmentationModel> loadFile(const std::string& path, const Options& options = {},
                                                       std::string* error = nullptr);

    ~SegmentationModel();
    SegmentationModel(const SegmentationModel&) = delete;
    SegmentationModel& operator=(const SegmentationModel&) = delete;

    const Options& options() const { return m_options; }
    const std::string& path() const { return m_path; }
    // The runner the model was loaded on: Xnnpack or OpenCvDnn.
    SegmentationRunner runner() const;

    // The map for an image, at `outputWidth` × `outputHeight` pixels, or at the upright photo's
    // pixel size when those are 0. Nothing when the run fails (logged).
    std::optional<GreyMask> predict(const graphics::Image& image, MaskPolarity polarity, int outputWidth = 0,
                                    int outputHeight = 0) const;
    // The map at the network's own output size.
    std::optional<GreyMask> predictAtModelSize(const graphics::Image& image, MaskPolarity polarity) const;

    // Runs only the forward pass again on the input of the last prediction (for timing the bare
    // network). Does nothing before the first.
    void forwardAgain() const;

    struct Impl;

private:
    SegmentationModel(std::string path, Options options, std::shared_ptr<Impl> impl);
    std::string m_path;
    Options m_options;
    std::shared_ptr<Impl> m_impl; // made and destroyed by the OpenCV module (MlModule.h)
};

} // namespace platform::ml
