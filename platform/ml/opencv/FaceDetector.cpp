/*
 * Finds faces with an OpenCV cascade on a reduced, equalised grey copy of an upright picture and
 * gives their bounds in the picture's own pixels. Both `detectFaces` methods end in `detect`, one
 * of them with a region to search; the free function starts from an `Image` and scales the results
 * once more. Cascades are cached by path, so detectors may share one and take turns on its mutex.
 */
#include "platform/ml/FaceDetector.h"

#include "platform/foundation/Log.h"
#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/OpenCvParts.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {
// Faces are looked for on a copy whose longer side is at most this: plenty for faces that
// matter to a subject mask, and it keeps the check fast on 12-megapixel photos.
constexpr int kDetectionSide = 800;
} // namespace

// `detectMultiScale` changes the classifier's working state, so whoever runs it must hold `mutex`.
struct FaceDetector::Cascade {
    std::mutex mutex;
    cv::CascadeClassifier classifier;
};

// Loading a cascade parses a megabyte of XML; loaded cascades are shared by path.
std::shared_ptr<FaceDetector::Cascade> opencv::loadCascade(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<FaceDetector::Cascade>> loaded;
    // Held during the parse too, so two threads asking for one path load it once.
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    auto cascade = std::make_shared<FaceDetector::Cascade>();
    try {
        // A failed load is not stored, so the next call for that path tries again.
        if (!cascade->classifier.load(path) || cascade->classifier.empty()) return nullptr;
    } catch (const cv::Exception&) {
        return nullptr;
    }
    loaded[path] = cascade;
    return cascade;
}

std::vector<FaceObservation> FaceDetector::detectFaces(const cv::Mat& upright, double minFaceFraction) const {
    return detect(upright, minFaceFraction, nullptr);
}

std::vector<FaceObservation> FaceDetector::detectFaces(const cv::Mat& upright, double minFaceFraction,
                                                       const graphics::Rect& region) const {
    return detect(upright, minFaceFraction, &region);
}

std::vector<FaceObservation> FaceDetector::detect(const cv::Mat& upright, double minFaceFraction,
                                                  const graphics::Rect* region) const {
    std::vector<FaceObservation> faces;
    if (!m_cascade || upright.empty() || upright.depth() != CV_8U) return faces;
    try {
        cv::Mat grey;
        if (upright.channels() == 3)
            cv::cvtColor(upright, grey, cv::COLOR_BGR2GRAY);
        else if (upright.channels() == 4)
            cv::cvtColor(upright, grey, cv::COLOR_BGRA2GRAY);
        else
            grey = upright;
        // `f` is detection pixels per picture pixel: 4000 × 3000 gives 0.2 and an 800 × 600 copy.
        // Smaller pictures are not enlarged and keep 1.
        double f = 1.0;
        int longest = std::max(grey.cols, grey.rows);
        if (longest > kDetectionSide) {
            f = static_cast<double>(kDetectionSide) / longest;
            cv::resize(grey, grey, cv::Size(), f, f, cv::INTER_AREA);
        }
        // Done on the whole picture before the region is cut out, so a region does not alter the
        // grey values searched.
        cv::equalizeHist(grey, grey);
        // Tiny faces are not what a subject mask or a portrait check is about, and demanding
        // several neighbours keeps textures (wood grain, fur) from passing as faces.
        int minSide = std::max(kMinFacePixels, static_cast<int>(std::min(grey.cols, grey.rows) *
                                                                std::clamp(minFaceFraction, 0.0, 1.0)));
        cv::Rect scan(0, 0, grey.cols, grey.rows);
        if (region) {
            if (region->isEmpty()) return faces;
            const graphics::Rect r = region->standardized();
            // Edges round outwards so that no part of the region is lost: at `f` 0.2, x from 101
            // to 333 becomes 20 to 67.
            const int x0 = static_cast<int>(std::floor(r.minX() * f)),
                      y0 = static_cast<int>(std::floor(r.minY() * f));
            const int x1 = static_cast<int>(std::ceil(r.maxX() * f)),
                      y1 = static_cast<int>(std::ceil(r.maxY() * f));
            scan &= cv::Rect(x0, y0, x1 - x0, y1 - y0);
            // Too small for even the smallest face looked for. On an 800 × 600 copy a fraction of
            // 0.1 makes `minSide` at least 60, so a region about 50 wide ends here.
            if (scan.width < minSide || scan.height < minSide) return faces;
        }
        std::vector<cv::Rect> rects;
        {
            std::lock_guard lock(m_cascade->mutex);
            m_cascade->classifier.detectMultiScale(grey(scan), rects, 1.1, 5, 0, cv::Size(minSide, minSide));
        }
        // Hits are relative to `scan`, so its corner is added before the scale is undone: at `f`
        // 0.2, x 30 in a scan starting at 20 becomes 250.
        for (const auto& r : rects)
            faces.push_back(
                {graphics::Rect((r.x + scan.x) / f, (r.y + scan.y) / f, r.width / f, r.height / f), {}});
    } catch (const cv::Exception& e) {
        log::warning(std::string("FaceDetector: detection failed: ") + e.what());
        faces.clear();
    }
    return faces;
}

std::vector<FaceObservation> opencv::detectFaces(const FaceDetector& detector, const graphics::Image& image) {
    cv::Mat small = ImageBridge::uprightBgr(image, kDetectionSide);
    auto faces = detector.detectFaces(small);
    // The faces are in pixels of `small`. With an upright width of 4000 and a copy 800 wide,
    // `back` is 5 and x 100 becomes 500; using one factor for both axes relies on the copy keeping
    // the photo's proportions.
    double back = static_cast<double>(ImageBridge::uprightSize(image).width) / small.cols;
    for (auto& face : faces)
        face.bounds = graphics::Rect(face.bounds.x() * back, face.bounds.y() * back,
                                     face.bounds.width() * back, face.bounds.height() * back);
    return faces;
}

} // namespace platform::ml
