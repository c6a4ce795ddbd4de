#pragma once
// The face check behind the mask generator's face requirement: frontal faces in the stored
// bitmap (the orientation flag is not applied, so results line up with the bitmap).

#include "platform/graphics/Image.h"
#include "platform/ml/FaceObservation.h"

#include <optional>
#include <vector>

namespace tintora {

class FaceDetection {
public:
    FaceDetection();
    ~FaceDetection();
    FaceDetection(const FaceDetection&) = delete;
    FaceDetection& operator=(const FaceDetection&) = delete;

    // True when the bitmap holds at least one face; keeps the bitmap and the faces found.
    bool hasFace(const platform::graphics::ImagePtr& image);
    // Runs the face search on the bitmap and keeps its results in `detectedFaces`.
    void detectLandmarks(const platform::graphics::ImagePtr& image);

    std::optional<std::vector<platform::ml::FaceObservation>> detectedFaces;
    platform::graphics::ImagePtr actualImage;
};

} // namespace tintora
