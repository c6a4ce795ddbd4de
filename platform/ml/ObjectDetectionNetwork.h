#pragma once
// An object detector trained on everyday photos (the 80 common-object classes): a TensorFlow.js graph
// model (its JSON graph and the weights file it names) that the build copies beside the person model.
// The graph is read by our own reader and built, layer by layer, into an OpenCV network: only the
// part that computes the class heat maps and box sizes is built; peaks and boxes are decoded here.
// Half-precision and 8/16-bit quantised weights are dequantised once, at load.
//
// A photo is stretched to the network's square input, which the app runs at `kInputSide` (the graph's
// own is 512: at 320 one run costs about a third and finds the subjects of our photos as well). Each
// detection is a peak of one class's heat
// map (the map's maximum in its 3×3 neighbourhood) with the box the network sizes around it.
//
// Thread-safe; runs are serialised.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ml {

// One object found in a photo.
struct ObjectDetection {
    // The box as shares of the upright photo's width and height (0..1), origin top left.
    double left = 0, top = 0, right = 0, bottom = 0;
    double score = 0; // 0..1
    int classId = 0;  // 0: person, then the other common-object classes in their usual order
};

class ObjectDetectionNetwork {
public:
    static constexpr const char* kModelFile = "centernet.json";
    static constexpr int kInputSide = 320;

    // The folder the build copies the model into ("" when the build had none).
    static std::string defaultModelDir();

    // The graph file and its weights from `dir` (the default folder when empty), run at `inputSide`
    // (a multiple of 32; 0: the graph's own). nullptr with `error` naming the file and the reason when
    // they are missing, malformed or use an operation we do not read.
    static std::shared_ptr<ObjectDetectionNetwork>
    load(const std::string& dir = {}, std::string* error = nullptr, int inputSide = kInputSide);

    // The network the app shares, loaded on first use; nullptr when it cannot be loaded (the reason
    // is logged once and given in `error`).
    static std::shared_ptr<const ObjectDetectionNetwork> shared(std::string* error = nullptr);

    ~ObjectDetectionNetwork();
    ObjectDetectionNetwork(const ObjectDetectionNetwork&) = delete;
    ObjectDetectionNetwork& operator=(const ObjectDetectionNetwork&) = delete;

    // The detections scoring at least `minScore`, best first (at most `maxResults`). Empty when
    // nothing does or the run fails (logged).
    std::vector<ObjectDetection> detect(const graphics::Image& image, double minScore = 0.1,
                                        int maxResults = 20) const;

    // Runs only the forward pass again on the input of the last `detect` (for timing the bare
    // network).
    void forwardAgain() const;

    int inputSide() const { return m_inputSide; }

    struct Impl;

private:
    ObjectDetectionNetwork(std::shared_ptr<Impl> impl, int inputSide);
    std::shared_ptr<Impl> m_impl; // made and destroyed by the OpenCV module (MlModule.h)
    int m_inputSide = 0;
};

} // namespace platform::ml
