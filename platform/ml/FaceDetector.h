#pragma once
// Frontal face detection with a Haar cascade file, the cascade located at run time.
// Thread-safe: one detector may be used from several threads (detections are serialised per
// cascade file). A detector without a cascade finds no faces and says so in the log when it is made.

#include "platform/graphics/Image.h"
#include "platform/ml/FaceObservation.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cv {
class Mat;
}

namespace platform::ml {

class FaceDetector {
public:
    // Uses the first cascade found by `locateCascade()`.
    FaceDetector();
    // Uses this cascade file; a missing or unreadable file leaves the detector unavailable.
    explicit FaceDetector(const std::string& cascadePath);
    ~FaceDetector();

    // The detector shared by the module (created on first use).
    static FaceDetector& shared();

    // The frontal-face cascade: $TINTORA_FACE_CASCADE when set and present, then the resources
    // folder's haarcascades/, then the usual system locations of OpenCV's data files.
    // Empty when none exists.
    static std::string locateCascade();

    bool isAvailable() const;
    const std::string& cascadePath() const { return m_path; }

    std::vector<FaceObservation> detectFaces(const graphics::Image& image) const;
    bool hasFace(const graphics::Image& image) const;

    // The faces just found on a whole photo, kept for a later check of the same pixels (the
    // portrait check before a mask, then the mask's own check that a face lies inside the
    // person), so the photo is not searched twice. One photo is kept (held alive, so its
    // pixels cannot be replaced under the same address); `takeFacesFound` answers only for an
    // image of the same pixels, size and orientation, and gives the faces up.
    void keepFacesFound(const graphics::ImagePtr& image, std::vector<FaceObservation> faces) const;
    std::optional<std::vector<FaceObservation>> takeFacesFound(const graphics::Image& image) const;

    // Faces are never looked for below this size (pixels of the copy they are looked for on).
    static constexpr int kMinFacePixels = 24;

    // Faces in an upright 8-bit BGR or grey matrix, in its pixel coordinates, no smaller than
    // `minFaceFraction` of its shorter side. Used by the subject segmentation on its working copy.
    // These two are defined in the OpenCV module (MlModule.h): only code that links it, and so
    // has OpenCV's matrices, calls them.
    std::vector<FaceObservation> detectFaces(const cv::Mat& upright, double minFaceFraction = 0.05) const;
    // The same, scanning only the pixels of `region` (clipped to the matrix): faces are still sized
    // against the whole matrix, whose contrast is evened out as a whole, and come back in its
    // coordinates. For callers that only care about faces in a known part of the photo.
    std::vector<FaceObservation> detectFaces(const cv::Mat& upright, double minFaceFraction,
                                             const graphics::Rect& region) const;

    struct Cascade; // a loaded classifier, shared by detectors of the same file

private:
    std::vector<FaceObservation> detect(const cv::Mat& upright, double minFaceFraction,
                                        const graphics::Rect* region) const;
    std::string m_path;
    std::shared_ptr<Cascade> m_cascade;
    struct Found {
        graphics::ImagePtr image;
        std::vector<FaceObservation> faces;
    };
    mutable std::mutex m_foundMutex;
    mutable Found m_found;
};

} // namespace platform::ml
