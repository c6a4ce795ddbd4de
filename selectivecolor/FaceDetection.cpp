#include "selectivecolor/FaceDetection.h"

#include "platform/foundation/Log.h"
#include "platform/ml/FaceDetector.h"

namespace tintora {

FaceDetection::FaceDetection() {
    platform::foundation::log::info("Face Detection initialized!");
}

FaceDetection::~FaceDetection() {
    platform::foundation::log::info("Face Detection deinitialized!");
}

void FaceDetection::detectLandmarks(const platform::graphics::ImagePtr& image) {
    detectedFaces.reset();
    if (!image) return;
    // The stored bitmap as it is: drop the orientation flag before detecting.
    auto stored = image->withOrientation(platform::graphics::Orientation::Up);
    const auto& detector = platform::ml::FaceDetector::shared();
    detectedFaces = detector.detectFaces(*stored);
    // The mask made next from this photo checks for a face in the person with these.
    detector.keepFacesFound(stored, *detectedFaces);
}

bool FaceDetection::hasFace(const platform::graphics::ImagePtr& image) {
    actualImage = image;
    detectLandmarks(image);
    return detectedFaces && !detectedFaces->empty();
}

} // namespace tintora
