#pragma once
// The person-segmentation network: a square model and a landscape one (TensorFlow Lite files that the
// build copies beside the app's other generated resources). A photo is scaled into the model's input
// with its aspect kept (edges repeated into the padding); the landscape model takes photos wider than
// it is. The person probability is cut out of the padding and fitted to the photo's edges with a
// guided filter whose coefficients are worked out at the network's resolution and applied, upscaled,
// to the photo at the size asked for: the outline follows the photo's own edges at that size for the
// price of one pass over it.
//
// The network calls any large foreground a person (a cat filling the frame comes out as confidently as
// a portrait), so a find also says whether a detected face lies inside the person. The face is looked
// for first where the person's head is (the topmost round part of the find), which is a small search;
// only when none is there is the whole person searched.
//
// Thread-safe; runs of one model are serialised.

#include "platform/graphics/Image.h"
#include "platform/ml/GreyMask.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ml {

class FaceDetector;
class TfliteNetwork;

// What the network found in one photo, before it is drawn at a size.
struct PersonFind {
    double personFraction = 0.0; // share of the photo the network calls person (probability ≥ ½)
    bool faceInPerson = false;   // a detected face lies inside the person (looked for only when there is one)
    struct Probability;          // the network's person probability, cut out of its input's padding
    std::shared_ptr<const Probability> probability;
    struct Refinement; // the edge-fitting coefficients at the network's resolution
    std::shared_ptr<const Refinement> refinement;
};

// Wall time of each stage of one person mask in milliseconds, for profiling. Stages that run at
// the same time each count their own time.
struct PersonStageTimes {
    double scale = 0;        // the photo into the network's input
    double forward = 0;      // the network
    double coefficients = 0; // the person's share and the edge-fitting coefficients
    double face = 0;         // the face check
    double draw = 0;         // the person fitted to the photo's edges at the output's size
};

struct PersonMap {
    GreyMask mask;               // the person, in the polarity asked for
    double personFraction = 0.0; // share of the photo the network calls person (probability ≥ ½)
    bool faceInPerson = false;   // a detected face lies inside the person (looked for only when there is one)
};

class PersonSegmentationNetwork {
public:
    static constexpr const char* kSquareModel = "selfie_segmentation.tflite";
    static constexpr const char* kLandscapeModel = "selfie_segmentation_landscape.tflite";
    // Below this share of the photo the network's person counts as no person.
    static constexpr double kMinPersonFraction = 0.01;

    // The folder the build copies the model files into ("" when the build had none).
    static std::string defaultModelDir();

    // Both files from `dir` (the default folder when empty). nullptr and `error` naming the file and the
    // reason when either is missing or cannot be read.
    static std::shared_ptr<PersonSegmentationNetwork> load(const std::string& dir = {},
                                                           std::string* error = nullptr);

    // What the network finds in the photo, the face check included. Nothing when the run fails
    // (logged).
    std::optional<PersonFind> find(const graphics::Image& image) const;
    // The same without the face check (`faceInPerson` stays false), so that the check can run
    // beside the rest. `located`, when given, is called as soon as the person's share and probability
    // are known, before the edge-fitting coefficients are worked out.
    std::optional<PersonFind> locate(const graphics::Image& image, PersonStageTimes* times = nullptr,
                                     const std::function<void(const PersonFind&)>& located = {}) const;
    // Whether a detected face lies inside the person `found` (its probability is enough) in `image`.
    bool confirmFace(const graphics::Image& image, const PersonFind& found) const;
    // The person `find` found in `image`, fitted to its edges at `width` × `height` (the upright
    // photo's size when 0). Empty when `found` has no refinement.
    static GreyMask draw(const graphics::Image& image, const PersonFind& found, MaskPolarity polarity,
                         int width = 0, int height = 0);
    // The same at the working size (the upright photo scaled to a longer side of `kWorkingSide`, or
    // its own size when smaller), the size the subject segmentation grows a faceless find on.
    static GreyMask drawAtWorkingSize(const graphics::Image& image, const PersonFind& found,
                                      MaskPolarity polarity);

    // The person at `outputWidth` × `outputHeight` (the upright photo's size when 0). Nothing when the
    // run fails (logged).
    std::optional<PersonMap> segment(const graphics::Image& image, MaskPolarity polarity, int outputWidth = 0,
                                     int outputHeight = 0) const;
    // The same at the working size.
    std::optional<PersonMap> segmentAtWorkingSize(const graphics::Image& image, MaskPolarity polarity) const;

    static constexpr int kWorkingSide = 512;

    const TfliteNetwork& squareNetwork() const { return *m_square; }

private:
    PersonSegmentationNetwork(std::shared_ptr<TfliteNetwork> square,
                              std::shared_ptr<TfliteNetwork> landscape);
    std::shared_ptr<TfliteNetwork> m_square;
    std::shared_ptr<TfliteNetwork> m_landscape;
    const FaceDetector* m_faces;
};

} // namespace platform::ml
