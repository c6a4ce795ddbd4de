#pragma once
// Finds the main subject of a photo without a trained model: GrabCut on a small copy, seeded
// with a centred rectangle that is open at the bottom edge (subjects usually stand on or rise
// from the bottom of the frame) and with any faces as sure subject, each face extended downward
// over the body. A caller that already knows part of the subject (a person found by a network) can
// hand it over as sure subject. The largest connected region and any region holding a face or the
// sure subject is kept, its outline smoothed and fitted to the photo's edges on a ~400-px copy
// (guided filter), and the mask stretched back to the photo's size.
//
// Stateless apart from its options and face detector; thread-safe.

#include "platform/graphics/Image.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/GreyMask.h"

#include <optional>
#include <vector>

namespace platform::ml {

struct SalientObjectOptions {
    int workingSide = 400; // longer side of the copy whose outline is refined
    int coarseSide = 160;  // longer side of the copy the subject is decided on
    int iterations = 2;    // GrabCut iterations on the small copy
    bool useFaces = true;  // seed with detected faces
};

class SalientObjectDetector {
public:
    using Options = SalientObjectOptions;

    SalientObjectDetector();
    explicit SalientObjectDetector(Options options, const FaceDetector* faces = &FaceDetector::shared());

    // The subject mask at `outputWidth` × `outputHeight` (the upright photo's pixel size when 0).
    // A photo without any structure (uniform colour) has no subject: the mask is all background.
    // Nothing only when the photo cannot be processed at all (logged).
    std::optional<GreyMask> detect(const graphics::Image& image, MaskPolarity polarity, int outputWidth = 0,
                                   int outputHeight = 0) const;

    // The same, with faces the caller already found (upright photo pixels) instead of detecting them.
    std::optional<GreyMask> detect(const graphics::Image& image, const std::vector<FaceObservation>& faces,
                                   MaskPolarity polarity, int outputWidth = 0, int outputHeight = 0) const;

    // The same, with `sureSubject` (a map of the upright photo at any size, in its own polarity) as
    // sure subject where it is at least half subject: the result keeps it and grows from it.
    std::optional<GreyMask> detect(const graphics::Image& image, const GreyMask& sureSubject,
                                   MaskPolarity polarity, int outputWidth = 0, int outputHeight = 0) const;

    const Options& options() const { return m_options; }

private:
    std::optional<GreyMask> run(const graphics::Image& image, const std::vector<FaceObservation>* knownFaces,
                                const GreyMask* sureSubject, MaskPolarity polarity, int outputWidth,
                                int outputHeight) const;
    Options m_options;
    const FaceDetector* m_faces;
};

} // namespace platform::ml
