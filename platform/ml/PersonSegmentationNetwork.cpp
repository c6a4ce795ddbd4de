#include "platform/ml/PersonSegmentationNetwork.h"

#include "platform/foundation/Log.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/ImageBridge.h"
#include "platform/ml/TfliteNetwork.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {
// Guided filter radius (share of the working copy's longer side) and smoothing.
constexpr double kPersonRefineRadius = 0.008;
constexpr double kPersonRefineEps = 1e-3;
// Faces smaller than this share of the shorter side do not confirm a person.
constexpr double kPersonMinFaceFraction = 0.06;
// The face check looks this much (a share of the person's box on each side) around the person.
constexpr double kPersonFaceMargin = 0.1;
// Faces this many times the smallest are looked for first.
constexpr double kPersonLargeFace = 2.0;
// Longer side of the copy faces are looked for on. The face only has to be found, not placed
// precisely, but the cascade needs some resolution: a frontal face of a sixth of a 4:3 photo's
// height is still found at 256 and lost at 248; this keeps a margin above that.
constexpr int kPersonFaceSide = 288;
} // namespace

std::string PersonSegmentationNetwork::defaultModelDir() {
#ifdef TINTORA_MODEL_DIR
    return TINTORA_MODEL_DIR;
#else
    return {};
#endif
}

PersonSegmentationNetwork::PersonSegmentationNetwork(std::shared_ptr<TfliteNetwork> square,
                                                     std::shared_ptr<TfliteNetwork> landscape)
    : m_square(std::move(square)), m_landscape(std::move(landscape)), m_faces(&FaceDetector::shared()) {}

std::shared_ptr<PersonSegmentationNetwork> PersonSegmentationNetwork::load(const std::string& dir,
                                                                           std::string* error) {
    const std::filesystem::path folder = dir.empty() ? defaultModelDir() : dir;
    if (folder.empty()) {
        if (error) *error = "no person-segmentation model was installed with this build";
        return nullptr;
    }
    std::string why;
    auto square = TfliteNetwork::loadFile((folder / kSquareModel).string(), &why);
    auto landscape = square ? TfliteNetwork::loadFile((folder / kLandscapeModel).string(), &why) : nullptr;
    if (!square || !landscape) {
        if (error) *error = why;
        return nullptr;
    }
    for (const auto* n : {square.get(), landscape.get()}) {
        if (n->inputChannels() != 3) {
            if (error) *error = "the person-segmentation model does not take colour images";
            return nullptr;
        }
    }
    return std::shared_ptr<PersonSegmentationNetwork>(
        new PersonSegmentationNetwork(std::move(square), std::move(landscape)));
}

namespace {
// The copy faces are looked for on, and the large faces on it, found before the person is known.
struct PersonFaceSearch {
    cv::Mat small;
    double scale = 1.0; // small / working copy
    std::vector<FaceObservation> large;
};

// Smallest face that confirms a person, as a share of the search copy's shorter side: the
// cascade's own window sets the floor.
double smallestPersonFace(const cv::Mat& small) {
    return std::max(kPersonMinFaceFraction,
                    static_cast<double>(FaceDetector::kMinFacePixels) / std::min(small.cols, small.rows));
}

// The search copy of the working copy `work`, and the large faces on all of it. A person who fills
// much of the photo has a large face, and looking only for large faces costs about half of the
// full search, so they are looked for first, while the network runs.
PersonFaceSearch searchLargeFaces(const FaceDetector& faces, const cv::Mat& work) {
    PersonFaceSearch search;
    search.scale = std::min(1.0, static_cast<double>(kPersonFaceSide) / std::max(work.cols, work.rows));
    cv::resize(work, search.small, cv::Size(), search.scale, search.scale, cv::INTER_AREA);
    search.large = faces.detectFaces(search.small, kPersonLargeFace * smallestPersonFace(search.small));
    return search;
}

// Whether a face lies where `person` (the probability at the working copy's size) is at least ½:
// one of the large faces, or else one found by the full search around `box` (the person's bounds
// on a map `boxToWork` times smaller than the working copy).
bool faceInPersonOf(const FaceDetector& faces, const PersonFaceSearch& search, const cv::Mat& person,
                    const cv::Rect& box, double boxToWork) {
    const auto inPerson = [&](const std::vector<FaceObservation>& found) {
        for (const auto& face : found) {
            const int cx =
                std::clamp(static_cast<int>(face.bounds.midX() / search.scale), 0, person.cols - 1);
            const int cy =
                std::clamp(static_cast<int>(face.bounds.midY() / search.scale), 0, person.rows - 1);
            if (person.at<float>(cy, cx) >= 0.5f) return true;
        }
        return false;
    };
    if (inPerson(search.large)) return true;
    // The full search, only where a face would count.
    const double f = boxToWork * search.scale;
    const graphics::Rect around(
        (box.x - kPersonFaceMargin * box.width) * f, (box.y - kPersonFaceMargin * box.height) * f,
        (1 + 2 * kPersonFaceMargin) * box.width * f, (1 + 2 * kPersonFaceMargin) * box.height * f);
    return inPerson(faces.detectFaces(search.small, kPersonMinFaceFraction, around));
}
} // namespace

std::optional<PersonMap> PersonSegmentationNetwork::segment(const graphics::Image& image,
                                                            MaskPolarity polarity, int outputWidth,
                                                            int outputHeight) const {
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = upright.width;
        outputHeight = upright.height;
    }
    auto result = segmentAtWorkingSize(image, polarity);
    if (result) result->mask = std::move(result->mask).resized(outputWidth, outputHeight);
    return result;
}

std::optional<PersonMap> PersonSegmentationNetwork::segmentAtWorkingSize(const graphics::Image& image,
                                                                         MaskPolarity polarity) const {
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (upright.width <= 0 || upright.height <= 0) return std::nullopt;
    try {
        cv::Mat work = ImageBridge::uprightBgr(image, kWorkingSide);
        // The guide's half of the edge refinement needs only the working copy: it runs beside the
        // network. The future joins it on every way out of this function, exceptions included.
        const int radius =
            std::max(2, static_cast<int>(std::lround(kPersonRefineRadius * std::max(work.cols, work.rows))));
        // A grey guide: a fifth of the colour guide's cost, and the outline follows luminance edges.
        auto refiner = std::async(std::launch::async, [&work, radius] {
            cv::Mat guide;
            cv::cvtColor(work, guide, cv::COLOR_BGR2GRAY);
            guide.convertTo(guide, CV_32F, 1.0 / 255.0);
            return cv::ximgproc::createGuidedFilter(guide, radius, kPersonRefineEps);
        });
        // The large-face search needs only the working copy too. It runs on every photo, though only
        // a found person looks at its answer: waiting for the person first would add the search
        // to the network's time instead of hiding it behind it.
        std::future<PersonFaceSearch> faceSearch;
        if (m_faces)
            faceSearch =
                std::async(std::launch::async, [this, &work] { return searchLargeFaces(*m_faces, work); });
        // The landscape model for photos at least as wide as it is; the square one otherwise.
        const TfliteNetwork& net =
            static_cast<double>(work.cols) / work.rows >=
                    static_cast<double>(m_landscape->inputWidth()) / m_landscape->inputHeight()
                ? *m_landscape
                : *m_square;
        const int inW = net.inputWidth(), inH = net.inputHeight();
        const double scale =
            std::min(static_cast<double>(inW) / work.cols, static_cast<double>(inH) / work.rows);
        const int fitW = std::clamp(static_cast<int>(std::lround(work.cols * scale)), 1, inW);
        const int fitH = std::clamp(static_cast<int>(std::lround(work.rows * scale)), 1, inH);
        const int left = (inW - fitW) / 2, top = (inH - fitH) / 2;
        cv::Mat fitted, padded, rgb;
        cv::resize(work, fitted, cv::Size(fitW, fitH), 0, 0, cv::INTER_AREA);
        cv::copyMakeBorder(fitted, padded, top, inH - fitH - top, left, inW - fitW - left,
                           cv::BORDER_REPLICATE);
        cv::cvtColor(padded, rgb, cv::COLOR_BGR2RGB);
        std::vector<float> input(static_cast<std::size_t>(inW) * inH * 3);
        const std::uint8_t* src = rgb.ptr<std::uint8_t>();
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = src[i] / 255.f;

        std::vector<int> shape;
        std::vector<float> out = net.run(input, &shape);
        if (out.empty() || shape.size() != 4 || shape[3] != 1 || shape[1] != inH || shape[2] != inW) {
            log::warning("PersonSegmentationNetwork: the network gave no person map");
            return std::nullopt;
        }
        cv::Mat prob(inH, inW, CV_32F, out.data());
        cv::Mat person = prob(cv::Rect(left, top, fitW, fitH)).clone();
        PersonMap result;
        result.personFraction = static_cast<double>(cv::countNonZero(person >= 0.5f)) / person.total();

        cv::Mat up, refined;
        cv::resize(person, up, work.size(), 0, 0, cv::INTER_LINEAR);
        refiner.get()->filter(up, refined);
        cv::Mat grey;
        refined.convertTo(grey, CV_8U, 255.0);
        if (polarity == MaskPolarity::SubjectDark) cv::bitwise_not(grey, grey);
        result.mask = ImageBridge::toMask(grey, polarity);

        // The face check only counts when there is a person.
        if (faceSearch.valid() && result.personFraction >= kMinPersonFraction)
            result.faceInPerson =
                faceInPersonOf(*m_faces, faceSearch.get(), up, cv::boundingRect(person >= 0.5f),
                               static_cast<double>(work.cols) / fitW);
        return result;
    } catch (const cv::Exception& e) {
        log::warning(std::string("PersonSegmentationNetwork: segmentation failed: ") + e.err);
        return std::nullopt;
    } catch (const std::system_error& e) {
        // No thread for the refinement or the face search.
        log::warning(std::string("PersonSegmentationNetwork: segmentation failed: ") + e.what());
        return std::nullopt;
    }
}

} // namespace platform::ml
