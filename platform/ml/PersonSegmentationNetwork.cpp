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
// Longer side of the copy faces are looked for on. The face only has to be found, not placed,
// but the cascade needs resolution: the sample photos keep their answers from 320 down to 256 and
// lose a face at 240. This keeps a margin on both sides.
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
// Whether `faces` finds a face where `person` (the probability at the working copy's size) is at
// least ½, looking around `box` (the person's bounds on a map `boxToWork` times smaller than `work`).
bool faceInPersonOf(const FaceDetector& faces, const cv::Mat& work, const cv::Mat& person,
                    const cv::Rect& box, double boxToWork) {
    const double faceScale =
        std::min(1.0, static_cast<double>(kPersonFaceSide) / std::max(work.cols, work.rows));
    cv::Mat small;
    cv::resize(work, small, cv::Size(), faceScale, faceScale, cv::INTER_AREA);
    const double f = boxToWork * faceScale;
    const graphics::Rect around(
        (box.x - kPersonFaceMargin * box.width) * f, (box.y - kPersonFaceMargin * box.height) * f,
        (1 + 2 * kPersonFaceMargin) * box.width * f, (1 + 2 * kPersonFaceMargin) * box.height * f);
    const auto inPerson = [&](const std::vector<FaceObservation>& faces) {
        for (const auto& face : faces) {
            const int cx = std::clamp(static_cast<int>(face.bounds.midX() / faceScale), 0, work.cols - 1);
            const int cy = std::clamp(static_cast<int>(face.bounds.midY() / faceScale), 0, work.rows - 1);
            if (person.at<float>(cy, cx) >= 0.5f) return true;
        }
        return false;
    };
    // Most of the cascade's time goes on its smallest windows. A person who fills much of the photo
    // has a large face, so large faces are looked for first; only when none is found does the
    // full search run (the same search as ever, so its answer is unchanged).
    const double smallest =
        std::max(kPersonMinFaceFraction,
                 static_cast<double>(FaceDetector::kMinFacePixels) / std::min(small.cols, small.rows));
    if (inPerson(faces.detectFaces(small, kPersonLargeFace * smallest, around))) return true;
    return inPerson(faces.detectFaces(small, kPersonMinFaceFraction, around));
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

        // The face check, the costliest step, looks only where a face would count: around the
        // person, and only when there is one.
        if (m_faces && result.personFraction >= kMinPersonFraction)
            result.faceInPerson = faceInPersonOf(*m_faces, work, up, cv::boundingRect(person >= 0.5f),
                                                 static_cast<double>(work.cols) / fitW);
        return result;
    } catch (const cv::Exception& e) {
        log::warning(std::string("PersonSegmentationNetwork: segmentation failed: ") + e.err);
        return std::nullopt;
    } catch (const std::system_error& e) {
        // No thread for the refinement.
        log::warning(std::string("PersonSegmentationNetwork: segmentation failed: ") + e.what());
        return std::nullopt;
    }
}

} // namespace platform::ml
