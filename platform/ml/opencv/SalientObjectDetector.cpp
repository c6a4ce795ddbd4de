#include "platform/ml/SalientObjectDetector.h"

#include "platform/foundation/Log.h"
#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/LabColour.h"
#include "platform/ml/opencv/OpenCvParts.h"
#include "platform/ml/opencv/SalientCut.h"
#include "platform/ml/opencv/SalientJudgement.h"
#include "platform/ml/opencv/SalientMapFit.h"
#include "platform/ml/opencv/SalientSaliency.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {

using namespace salient;

// Below this spread of every colour channel a photo has nothing that stands out.
constexpr double kUniformStdDev = 2.0;
// GrabCut needs a few pixels of each kind; tiny photos are worked on at this size at least.
constexpr int kMinWorkingSide = 16;
// After GrabCut, what the map scores below this share of the region's mean is dropped.
constexpr double kPruneShare = 0.5;
// Rounds of removing ground that stands behind the subject, and the share removed past which the
// subject is cut again from its surest part.
constexpr int kGroundRounds = 3;
constexpr double kGroundRecut = 0.05;
// What the map scores at least this much seeds the second cut as sure subject.
constexpr float kRecutCore = 0.8f;
// Things of other colours standing behind the subject: the subject is cut again from what the map
// scores at least this much.
constexpr float kBehindCore = 0.75f;
// The subject is also decided on this many times the superpixels, with these GrabCut iterations;
// where the map is unsure of the first subject (confidence below this), the finer one may be taken.
constexpr double kFinerLookBelow = 0.75;
constexpr double kFinerLookScale = 4.0 / 3.0;
constexpr int kFinerLookIterations = 1;
// A detected object is cut on the part of the photo around its box (grown by `kObjectContext` of
// its longer side each way) read at `kObjectCutSide` pixels along its longer side (fine enough for
// a small flower's dark petals and a squirrel's tail), with these GrabCut iterations; the box grown
// by `kObjectMargin` of its longer side is probably background.
constexpr double kObjectContext = 0.25;
constexpr int kObjectCutSide = 180;
constexpr int kObjectIterations = 2;
constexpr double kObjectMargin = 0.05;
// Below this share of the cut's part of the photo known to be background, the box fills the photo.
constexpr double kMinObjectBackground = 0.1;
// A box covering more than this share of the photo leaves GrabCut too little of the ground around
// the object to learn from: the ground inside the box (a robin's blurred garden, the leaf under a
// butterfly) is kept with it. Its cut only trims the salient-object rules' subject, and is made at
// `kLargeCutSide` pixels with `kLargeIterations` GrabCut iterations: it runs beside the rules.
constexpr double kMaxObjectShare = 0.5;
constexpr int kLargeCutSide = 120;
constexpr int kLargeIterations = 1;
// The rules' subject keeps to the region an unsure network map places the subject in when at least
// this share of its weight lies inside it.
constexpr double kKeptInRegion = 0.9;

// Faces smaller than this share of the shorter side do not seed the subject.
constexpr double kMinFaceFraction = 0.08;
// Shallow focus: out-of-focus ground is dropped from the subject when that is a part of some size
// (`kFocusDrop` of the subject) and keeps `kSharpKept` of the subject's sharp area with it (a trim
// of a few superpixels along a soft rim is no ground, and a subject must not fall apart over it).
constexpr double kSharpKept = 0.9;
constexpr double kFocusDrop = 0.05;
// Out-of-focus ground meets the sharp subject (within `kOutlineReach` pixels of the coarse copy)
// along an edge at least `kOutlineEdge` times the photo's mean gradient.
constexpr int kOutlineReach = 2;
constexpr double kOutlineEdge = 1.5;

std::vector<cv::Rect> scaleRects(const std::vector<cv::Rect>& rects, double f) {
    std::vector<cv::Rect> out;
    for (const auto& r : rects)
        out.emplace_back(static_cast<int>(r.x * f), static_cast<int>(r.y * f),
                         std::max(1, static_cast<int>(std::lround(r.width * f))),
                         std::max(1, static_cast<int>(std::lround(r.height * f))));
    return out;
}

double millisecondsSince(std::chrono::steady_clock::time_point& start) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

} // namespace

std::optional<GreyMask> opencv::detectSubject(const SalientObjectOptions& options,
                                              const FaceDetector* faceDetector, const graphics::Image& image,
                                              const std::vector<FaceObservation>* knownFaces,
                                              const GreyMask* sureSubject, MaskPolarity polarity,
                                              int outputWidth, int outputHeight, SalientObjectReport* report,
                                              const std::atomic<bool>* stop) {
    SalientObjectReport local;
    SalientObjectReport& r = report ? *report : local;
    r = {};
    auto clock = std::chrono::steady_clock::now();
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = upright.width;
        outputHeight = upright.height;
    }
    auto nothing = [&] {
        r.found = false;
        return GreyMask::background(outputWidth, outputHeight, polarity);
    };
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    try {
        cv::Mat work = ImageBridge::uprightBgr(image, options.workingSide);
        if (work.cols < kMinWorkingSide || work.rows < kMinWorkingSide) {
            double f = static_cast<double>(kMinWorkingSide) / std::min(work.cols, work.rows);
            cv::resize(work, work, cv::Size(), f, f, cv::INTER_NEAREST);
        }

        cv::Scalar mean, stddev;
        cv::meanStdDev(work, mean, stddev);
        if (std::max({stddev[0], stddev[1], stddev[2]}) < kUniformStdDev) return nothing();

        std::vector<cv::Rect> faces;
        if (knownFaces) {
            const double toWork = static_cast<double>(work.cols) / upright.width;
            for (const auto& f : *knownFaces)
                faces.emplace_back(static_cast<int>(f.bounds.minX() * toWork),
                                   static_cast<int>(f.bounds.minY() * toWork),
                                   static_cast<int>(std::ceil(std::abs(f.bounds.width()) * toWork)),
                                   static_cast<int>(std::ceil(std::abs(f.bounds.height()) * toWork)));
        }
        const bool searchFaces = !knownFaces && options.useFaces && faceDetector;

        // Decide the subject on a small copy, then sharpen its outline on the working copy.
        cv::Mat small = work;
        const int longest = std::max(work.cols, work.rows);
        if (longest > options.coarseSide) {
            double f = static_cast<double>(options.coarseSide) / longest;
            cv::resize(work, small, cv::Size(), f, f, cv::INTER_AREA);
        }
        const double toSmall = static_cast<double>(small.cols) / work.cols;
        cv::Mat sure;
        if (sureSubject && !sureSubject->empty()) {
            // Scaled in one polarity, so that either polarity of one map gives the same seed.
            cv::Mat sized;
            cv::resize(subjectWeight(*sureSubject), sized, small.size(), 0, 0, cv::INTER_AREA);
            sure = sized >= 128;
            if (cv::countNonZero(sure) == 0) sure.release();
        }
        r.prepare = millisecondsSince(clock);

        // A subject the map is unsure of is also decided on finer superpixels: coarse ones merge
        // a part of the subject with ground of its colours (a terracotta pot on a floor of browns).
        // Whether the map is unsure shows only at the end, so the finer decision runs beside the
        // first one, unless faces or the caller's subject will vouch for it.
        const bool finerLook = !knownFaces && sure.empty();
        struct SaliencyMap {
            Superpixels sp;
            std::vector<double> perSuperpixel, perBackground;
        };
        SaliencyMap maps[2];
        const int grains[2] = {options.superpixels, static_cast<int>(options.superpixels * kFinerLookScale)};
        SalientObjectReport second = r;
        cv::Mat sharpest, judged;
        {
            // The face search (with the sharpness of edges) and the saliency maps need nothing of each
            // other: side by side.
            std::string failures[3];
            cv::parallel_for_(cv::Range(0, finerLook ? 3 : 2), [&](const cv::Range& range) {
                for (int task = range.start; task < range.end; ++task) {
                    // Exceptions must not leave a worker thread; they are raised again below.
                    try {
                        auto start = std::chrono::steady_clock::now();
                        if (task == 0) {
                            sharpestEdges(work, sharpest, judged);
                            if (!searchFaces) continue;
                            for (const auto& f : faceDetector->detectFaces(work, kMinFaceFraction))
                                faces.emplace_back(
                                    static_cast<int>(f.bounds.x()), static_cast<int>(f.bounds.y()),
                                    static_cast<int>(f.bounds.width()), static_cast<int>(f.bounds.height()));
                            r.faces = millisecondsSince(start);
                            continue;
                        }
                        SalientObjectReport& mine = task == 1 ? r : second;
                        SaliencyMap& map = maps[task - 1];
                        const cv::Mat lab = opencv::labFloats(small);
                        map.sp = superpixelsOf(lab, grains[task - 1]);
                        mine.superpixels = millisecondsSince(start);
                        map.perSuperpixel = superpixelSaliency(map.sp, map.perBackground);
                        mine.saliency = millisecondsSince(start);
                    } catch (const cv::Exception& e) {
                        failures[task] = e.what();
                    }
                }
            });
            for (const auto& failure : failures)
                if (!failure.empty()) CV_Error(cv::Error::StsError, failure);
        }
        if (stopped()) return nothing();

        // The subject decided on one saliency map: empty when there is none.
        struct Decision {
            cv::Mat subject;
            bool vouched = false;
        };
        auto decide = [&](const SaliencyMap& map, int iterations, const std::vector<cv::Rect>& faces,
                          SalientObjectReport& r) -> Decision {
            if (stopped()) return {};
            const Superpixels& sp = map.sp;
            const std::vector<double>& perSuperpixel = map.perSuperpixel;
            const std::vector<double>& perBackground = map.perBackground;
            auto clock = std::chrono::steady_clock::now();
            std::vector<cv::Rect> smallFaces = scaleRects(faces, toSmall);
            const cv::Mat saliency = saliencyImage(sp, perSuperpixel);

            // A face the cascade found itself counts only where the map sees something salient. A face
            // or a subject the caller hands over is taken as it is, and either vouches for the subject:
            // no confidence gate then.
            if (!knownFaces)
                std::erase_if(smallFaces, [&](const cv::Rect& f) { return !salientFace(saliency, f); });
            const bool vouched = !smallFaces.empty() || !sure.empty();
            cv::Mat seeds = seedMask(saliency, smallFaces, knownFaces != nullptr, sure);
            const int subjectSeeds = cv::countNonZero(subjectOf(seeds));
            const int backgroundSeeds = static_cast<int>(seeds.total()) - subjectSeeds;
            if (subjectSeeds < kMinSeedPixels) {
                r.grabCut = millisecondsSince(clock);
                return {};
            }
            // GrabCut learns the background from what lies around the subject: a sure subject along
            // the whole of the photo's left, top and right edges (subjects rise from the bottom) leaves
            // it nothing to learn from, and the subject is then what the caller was sure of.
            bool borderIsSure = false;
            if (!sure.empty()) {
                const cv::Mat rest = ~sure;
                borderIsSure = cv::countNonZero(rest.col(0)) == 0 && cv::countNonZero(rest.row(0)) == 0 &&
                               cv::countNonZero(rest.col(rest.cols - 1)) == 0;
            }
            cv::Mat subject;
            if (backgroundSeeds < kMinSeedPixels || borderIsSure) {
                if (sure.empty()) return {};
                subject = sure.clone();
            } else {
                subject = grabCutSubject(small, seeds, iterations);
            }
            if (stopped()) return {};
            if (sure.empty()) {
                // The caller's sure subject is taken as it stands; the map corrects GrabCut otherwise.
                // GrabCut's colour models reach into ground whose colours the subject shares (the white
                // squares of a cloth next to a pear's highlight): what the map scores at less than half
                // the region's own mean is not subject.
                const double reference = cv::mean(saliency, subject)[0];
                subject.setTo(0, saliency < kPruneShare * reference);
                // It also gives up parts of a subject that the map is fairly sure of (a blurred rim,
                // a cat's cheeks): salient areas that touch the region join it.
                cv::Mat labels;
                const int n = cv::connectedComponents(saliency >= kSalient, labels, 8, CV_32S);
                subject |= regionsOf(labels, regionsMeeting(labels, n, subject));
            }
            subject = keepMainRegion(subject, smallFaces, sure, saliency);
            r.grabCut = millisecondsSince(clock);
            if (!vouched) {
                // Remove ground that stands behind the subject; when that took much, the colour models
                // that joined it to the subject are wrong too: cut again inside the region, the
                // subject's colours learnt from its surest part only.
                const cv::Mat lab = opencv::labBytes(small);
                const cv::Mat before = subject.clone();
                for (int round = 0; round < kGroundRounds && removeStraightGround(lab, subject); ++round)
                    subject = keepMainRegion(subject, smallFaces, sure, saliency);
                const int removed = cv::countNonZero(before & ~subject);
                const cv::Mat core = subject & (saliency >= kRecutCore);
                if (removed > kGroundRecut * cv::countNonZero(before) &&
                    cv::countNonZero(core) >= kMinSeedPixels) {
                    cv::Mat seeds(small.size(), CV_8U, cv::Scalar(cv::GC_BGD));
                    seeds.setTo(cv::GC_PR_BGD, subject);
                    seeds.setTo(cv::GC_FGD, core);
                    subject =
                        keepMainRegion(grabCutSubject(small, seeds, iterations), smallFaces, sure, saliency);
                }
                // Ground behind the subject that is neither of one colour nor bounded by straight
                // runs (a sofa with cushions) shows when the subject is cut from its surest part.
                if (cv::countNonZero(subject) > 0) {
                    cv::Mat kept = cutFromCore(small, saliency, subject, kBehindCore, iterations);
                    if (!kept.empty()) kept = keepMainRegion(kept, smallFaces, sure, saliency) & subject;
                    if (!kept.empty() && dropsWhatStandsBehind(subject, kept)) subject = kept;
                }
                if (cv::countNonZero(subject) > 0) {
                    subject = completeSubject(small, sp, perSuperpixel, perBackground, subject);
                    subject = keepMainRegion(subject, smallFaces, sure, saliency);
                }
                r.ground = millisecondsSince(clock);
            }
            std::vector<Focus> ownFocus;
            const std::vector<Focus> focus = cv::countNonZero(subject) > 0
                                                 ? focusOf(sp, sharpest, judged, ownFocus)
                                                 : std::vector<Focus>{};
            cv::Mat blurred, sharp;
            if (!focus.empty()) {
                blurred.create(small.size(), CV_8U);
                sharp.create(small.size(), CV_8U);
                cv::Mat blurredTexture(small.size(), CV_8U), sharpTexture(small.size(), CV_8U);
                for (int y = 0; y < small.rows; ++y) {
                    const int* l = sp.labels.ptr<int>(y);
                    uchar* b = blurred.ptr<uchar>(y);
                    uchar* s = sharp.ptr<uchar>(y);
                    uchar* t = blurredTexture.ptr<uchar>(y);
                    uchar* q = sharpTexture.ptr<uchar>(y);
                    for (int x = 0; x < small.cols; ++x) {
                        b[x] = focus[l[x]] == Focus::Blurred ? 255 : 0;
                        s[x] = focus[l[x]] == Focus::Sharp ? 255 : 0;
                        t[x] = ownFocus[l[x]] == Focus::Blurred ? 255 : 0;
                        q[x] = ownFocus[l[x]] == Focus::Sharp ? 255 : 0;
                    }
                }
                // The blur is the ground's when more of the out-of-focus texture lies around the
                // subject than in it; most of it in the subject is the subject's own depth (the
                // petals of a flower curving towards the lens before a dark ground).
                const int blurredIn = cv::countNonZero(blurredTexture & subject);
                if (cv::countNonZero(blurredTexture & ~subject) < blurredIn &&
                    blurredIn < cv::countNonZero(sharpTexture & subject))
                    blurred.release();
            }
            if (!blurred.empty()) {
                // Ground out of focus that joined a sharp subject (a blurred flower behind a sharp
                // one, a carpet of leaves around the one in focus) is no part of it. A face is kept
                // whatever its focus.
                for (const auto& f : smallFaces)
                    blurred(clampRect(f, blurred.size())) = 0;
                {
                    // Ground behind the subject meets it along the subject's outline, which is in focus:
                    // a sharp edge, or no sharp part of the subject at all. A part of the subject beyond
                    // the focus (a flower's lower petals) runs on from its sharp part with no edge
                    // between them: it stays.
                    cv::Mat grey, parts;
                    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
                    const cv::Mat gradient = gradientOf(grey);
                    const double typical = std::max(1.0, cv::mean(gradient)[0]);
                    const cv::Mat soft = subject & blurred;
                    const int m = cv::connectedComponents(soft, parts, 8, CV_32S);
                    for (int i = 1; i < m; ++i) {
                        const cv::Mat part = parts == i;
                        cv::Mat around;
                        cv::dilate(part, around, cv::Mat(), cv::Point(-1, -1), kOutlineReach);
                        around &= subject & sharp;
                        if (cv::countNonZero(around) > 0 &&
                            cv::mean(gradient, around)[0] < kOutlineEdge * typical)
                            blurred.setTo(0, part);
                    }
                }
                const cv::Mat kept = keepMainRegion(subject & ~blurred, smallFaces, sure, saliency);
                const int sharpBefore = cv::countNonZero(subject & sharp),
                          sharpAfter = cv::countNonZero(kept & sharp);
                const int dropped = cv::countNonZero(subject & ~kept);
                if (sharpAfter > 0 && sharpAfter >= kSharpKept * sharpBefore &&
                    dropped >= kFocusDrop * cv::countNonZero(subject))
                    subject = kept;
            }
            if (cv::countNonZero(subject) == 0) return {};
            r.confidence = vouched ? 1.0 : confidenceOf(small, saliency, subject);
            return {subject, vouched};
        };
        Decision decision, finer;
        // A face the map sees as salient vouches for the first decision, which is then taken as it
        // is: the finer one is not worth its time.
        bool facesVouch = false;
        if (finerLook && !faces.empty()) {
            const cv::Mat saliency = saliencyImage(maps[0].sp, maps[0].perSuperpixel);
            facesVouch = std::any_of(faces.begin(), faces.end(), [&](const cv::Rect& f) {
                return salientFace(saliency, scaleRects({f}, toSmall).front());
            });
        }
        if (finerLook && !facesVouch) {
            // The finer decision sees no faces: when there are some, the first one is taken. It
            // runs on a thread of its own, so that either decision's steps keep OpenCV's workers.
            const std::vector<cv::Rect> none;
            std::string failures[2];
            std::thread beside([&] {
                try {
                    finer = decide(maps[1], kFinerLookIterations, none, second);
                } catch (const cv::Exception& e) {
                    failures[1] = e.what();
                }
            });
            try {
                decision = decide(maps[0], options.iterations, faces, r);
            } catch (const cv::Exception& e) {
                failures[0] = e.what();
            }
            beside.join();
            for (const auto& failure : failures)
                if (!failure.empty()) CV_Error(cv::Error::StsError, failure);
        } else {
            decision = decide(maps[0], options.iterations, faces, r);
        }
        // The finer decision is taken when it keeps all of the first subject and adds a part
        // hanging below it; elsewhere finer superpixels let clutter in.
        if (!decision.subject.empty() && !decision.vouched && r.confidence < kFinerLookBelow &&
            !finer.subject.empty() && !finer.vouched && addsPartBelow(decision.subject, finer.subject)) {
            decision = finer;
            r.confidence = second.confidence;
        }
        clock = std::chrono::steady_clock::now();
        if (stopped()) return nothing();
        cv::Mat subject = decision.subject;
        const bool vouched = decision.vouched;
        if (subject.empty()) {
            r.refine = millisecondsSince(clock);
            return nothing();
        }
        if (r.confidence < options.minConfidence) {
            log::info("SalientObjectDetector: no subject it is confident of (" +
                      std::to_string(r.confidence) + ")");
            r.refine = millisecondsSince(clock);
            return nothing();
        }
        // Smooth the outline; then soften the edge along the photo's edges so that the upscaled mask
        // has no staircase.
        smoothOutline(subject);
        if (small.size() != work.size()) {
            if (!vouched && options.bandShare > 0) subject = recutBand(work, subject, options);
            subject = refineSubject(work, subject);
        } else
            cv::GaussianBlur(subject, subject, cv::Size(0, 0), 1.0);
        r.refine = millisecondsSince(clock);

        auto mask = maskOf(subject, polarity, outputWidth, outputHeight);
        r.found = true;
        r.output = millisecondsSince(clock);
        return mask;
    } catch (const cv::Exception& e) {
        log::warning(std::string("SalientObjectDetector: segmentation failed: ") + e.what());
        return std::nullopt;
    }
}

std::optional<GreyMask> opencv::cutObject(const SalientObjectOptions& options, const graphics::Image& image,
                                          const ObjectDetection& object, ObjectCut how,
                                          const GreyMask* sureSubject, MaskPolarity polarity, int outputWidth,
                                          int outputHeight, SalientObjectReport* report) {
    const bool large = how == ObjectCut::Trim;
    SalientObjectReport local;
    SalientObjectReport& r = report ? *report : local;
    r = {};
    auto clock = std::chrono::steady_clock::now();
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = upright.width;
        outputHeight = upright.height;
    }
    try {
        // The object is cut on its own part of the photo, read at a size of its own: a small
        // object gets the detail a copy of the whole photo would not give it.
        const double boxW = (object.right - object.left) * upright.width;
        const double boxH = (object.bottom - object.top) * upright.height;
        if (boxW < 2 || boxH < 2) return std::nullopt;
        if (how == ObjectCut::Bounded && boxW * boxH > kMaxObjectShare * upright.width * upright.height)
            return std::nullopt;
        // A large box's cut only trims the rules' subject: it is placed on the photo at the size
        // asked for as it comes, not fitted to the photo's edges on a working copy.
        cv::Mat work;
        if (!large) {
            work = ImageBridge::uprightBgr(image, options.workingSide);
            if (work.empty()) return std::nullopt;
        }
        const cv::Size canvas = large ? cv::Size(outputWidth, outputHeight) : work.size();
        const double toWork = static_cast<double>(canvas.width) / upright.width;
        const double reach = kObjectContext * std::max(boxW, boxH);
        const cv::Rect crop = clampRect(
            cv::Rect(cv::Point(static_cast<int>(std::floor(object.left * upright.width - reach)),
                               static_cast<int>(std::floor(object.top * upright.height - reach))),
                     cv::Point(static_cast<int>(std::ceil(object.right * upright.width + reach)),
                               static_cast<int>(std::ceil(object.bottom * upright.height + reach)))),
            cv::Size(upright.width, upright.height));
        const double toCut =
            static_cast<double>(large ? kLargeCutSide : kObjectCutSide) / std::max(crop.width, crop.height);
        const cv::Size cutSize(std::max(kMinWorkingSide, static_cast<int>(std::lround(crop.width * toCut))),
                               std::max(kMinWorkingSide, static_cast<int>(std::lround(crop.height * toCut))));
        const cv::Mat part = ImageBridge::uprightBgrRegion(image, crop, cutSize);
        if (part.empty()) return std::nullopt;
        const double sx = static_cast<double>(part.cols) / crop.width,
                     sy = static_cast<double>(part.rows) / crop.height;
        r.prepare = millisecondsSince(clock);

        // Outside the box (and a little slack, boxes are a little loose or tight) is background,
        // inside it probably subject.
        const cv::Rect box = clampRect(
            cv::Rect(cv::Point(static_cast<int>(std::floor((object.left * upright.width - crop.x) * sx)),
                               static_cast<int>(std::floor((object.top * upright.height - crop.y) * sy))),
                     cv::Point(static_cast<int>(std::ceil((object.right * upright.width - crop.x) * sx)),
                               static_cast<int>(std::ceil((object.bottom * upright.height - crop.y) * sy)))),
            part.size());
        if (box.width < 2 || box.height < 2) return std::nullopt;
        const int slack =
            std::max(1, static_cast<int>(std::lround(kObjectMargin * std::max(box.width, box.height))));
        cv::Mat seeds(part.size(), CV_8U, cv::Scalar(cv::GC_BGD));
        seeds(clampRect(cv::Rect(box.x - slack, box.y - slack, box.width + 2 * slack, box.height + 2 * slack),
                        part.size())) = cv::GC_PR_BGD;
        seeds(box) = cv::GC_PR_FGD;
        cv::Mat sure;
        if (sureSubject && !sureSubject->empty()) {
            // Scaled in one polarity, so that either polarity of one map gives the same seed.
            const cv::Mat given = subjectWeight(*sureSubject);
            cv::Mat sized;
            const double gx = static_cast<double>(given.cols) / upright.width;
            const double gy = static_cast<double>(given.rows) / upright.height;
            const cv::Rect inGiven =
                clampRect(cv::Rect(static_cast<int>(crop.x * gx), static_cast<int>(crop.y * gy),
                                   std::max(1, static_cast<int>(crop.width * gx)),
                                   std::max(1, static_cast<int>(crop.height * gy))),
                          given.size());
            if (!inGiven.empty()) {
                cv::resize(given(inGiven), sized, part.size(), 0, 0, cv::INTER_LINEAR);
                sure = sized >= 128;
                cv::Mat inBox = cv::Mat::zeros(part.size(), CV_8U);
                inBox(box) = 255;
                sure &= inBox;
                cv::erode(sure, sure, cv::Mat());
                seeds.setTo(cv::GC_FGD, sure);
                if (cv::countNonZero(sure) == 0) sure.release();
            }
        }
        // A box filling the photo says nothing of where the subject ends: the salient-object rules
        // decide.
        if (cv::countNonZero(seeds == cv::GC_BGD) < kMinObjectBackground * static_cast<double>(seeds.total()))
            return std::nullopt;
        cv::Mat cut = grabCutSubject(part, seeds, large ? kLargeIterations : kObjectIterations);
        cut = keepMainRegion(cut, {}, sure, cv::Mat());
        r.grabCut = millisecondsSince(clock);
        if (cv::countNonZero(cut) == 0) return std::nullopt;
        r.confidence = object.score;

        clock = std::chrono::steady_clock::now();
        smoothOutline(cut);
        // Back into the whole photo's working copy, fitted to its edges there.
        cv::Mat subject = cv::Mat::zeros(canvas, CV_8U);
        const cv::Rect inWork =
            clampRect(cv::Rect(cv::Point(static_cast<int>(std::lround(crop.x * toWork)),
                                         static_cast<int>(std::lround(crop.y * toWork))),
                               cv::Point(static_cast<int>(std::lround(crop.br().x * toWork)),
                                         static_cast<int>(std::lround(crop.br().y * toWork)))),
                      canvas);
        if (inWork.empty()) return std::nullopt;
        cv::Mat placed;
        cv::resize(cut, placed, inWork.size(), 0, 0, cv::INTER_AREA);
        placed.copyTo(subject(inWork));
        if (!large) subject = refineSubject(work, subject);
        r.refine = millisecondsSince(clock);

        auto mask = maskOf(subject, polarity, outputWidth, outputHeight);
        r.found = true;
        r.output = millisecondsSince(clock);
        return mask;
    } catch (const cv::Exception& e) {
        log::warning(std::string("SalientObjectDetector: the object cut failed: ") + e.what());
        return std::nullopt;
    }
}

std::optional<GreyMask> opencv::trimToObject(const GreyMask& ruled, const GreyMask& cut,
                                             const ObjectDetection& object, const GreyMask* sureSubject) {
    if (ruled.empty() || cut.empty()) return std::nullopt;
    try {
        // Decided at the cut's size, which is small; applied to the rules' subject at its own.
        cv::Mat rules;
        cv::resize(subjectWeight(ruled), rules, cv::Size(cut.width(), cut.height()), 0, 0, cv::INTER_LINEAR);
        rules = rules >= 128;
        const cv::Mat kept = subjectWeight(cut) >= 128;
        const cv::Rect box =
            clampRect(cv::Rect(cv::Point(static_cast<int>(std::floor(object.left * kept.cols)),
                                         static_cast<int>(std::floor(object.top * kept.rows))),
                               cv::Point(static_cast<int>(std::ceil(object.right * kept.cols)),
                                         static_cast<int>(std::ceil(object.bottom * kept.rows)))),
                      kept.size());
        if (box.width < 2 || box.height < 2) return std::nullopt;
        const int slack =
            std::max(1, static_cast<int>(std::lround(kObjectMargin * std::max(box.width, box.height))));
        cv::Mat ground = rules & ~trimToBox(rules, kept, box, slack);
        // The rules' subject at its own size runs up to a pixel of the small size past the ground
        // read here (a pixel less than half covered reads as empty), and the fade drawn from the
        // ground ends at its pixels' centres: the ground reaches a pixel further wherever the cut
        // keeps nothing, or a sliver of it stays in colour along its outline (a line down the photo
        // at the box's edge). Beside the cut's subject the fade is as before, and the rules' other
        // parts the cut misses are apart from the ground by a pixel at least.
        cv::dilate(ground, ground, cv::Mat());
        ground &= ~kept;
        if (sureSubject && !sureSubject->empty()) {
            cv::Mat sure;
            cv::resize(subjectWeight(*sureSubject), sure, kept.size(), 0, 0, cv::INTER_LINEAR);
            ground.setTo(0, sure >= 128);
        }
        if (cv::countNonZero(ground) == 0) return ruled;
        // The ground's outline comes from the small size: it fades over a pixel of it. Only the
        // part of the mask around the ground is touched.
        const double fx = static_cast<double>(ruled.width()) / kept.cols;
        const double fy = static_cast<double>(ruled.height()) / kept.rows;
        const cv::Rect around = clampRect(
            [&] {
                const cv::Rect r = cv::boundingRect(ground);
                return cv::Rect(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
            }(),
            kept.size());
        const cv::Rect inRuled =
            clampRect(cv::Rect(cv::Point(static_cast<int>(std::floor(around.x * fx)),
                                         static_cast<int>(std::floor(around.y * fy))),
                               cv::Point(static_cast<int>(std::ceil(around.br().x * fx)),
                                         static_cast<int>(std::ceil(around.br().y * fy)))),
                      cv::Size(ruled.width(), ruled.height()));
        cv::Mat fade;
        cv::resize(ground(around), fade, inRuled.size(), 0, 0, cv::INTER_LINEAR);
        GreyMask trimmed = ruled;
        cv::Mat view = cv::Mat(trimmed.height(), trimmed.width(), CV_8U, trimmed.data())(inRuled);
        if (ruled.polarity() == MaskPolarity::SubjectDark)
            cv::add(view, fade, view);
        else
            cv::subtract(view, fade, view);
        return trimmed;
    } catch (const cv::Exception& e) {
        log::warning(std::string("SalientObjectDetector: trimming to the object failed: ") + e.what());
        return std::nullopt;
    }
}

std::optional<GreyMask> opencv::fitMapToPhoto(const SalientObjectOptions& options,
                                              const graphics::Image& image, const GreyMask& map,
                                              MaskPolarity polarity, int outputWidth, int outputHeight) {
    if (map.empty()) return std::nullopt;
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = upright.width;
        outputHeight = upright.height;
    }
    try {
        const cv::Mat work = ImageBridge::uprightBgr(image, options.workingSide);
        if (work.empty()) return std::nullopt;
        cv::Mat weight;
        cv::resize(subjectWeight(map), weight, work.size(), 0, 0, cv::INTER_LINEAR);
        cv::Mat subject = fitMap(work, weight, MapFit::Decisive);
        return maskOf(subject, polarity, outputWidth, outputHeight);
    } catch (const cv::Exception& e) {
        log::warning(std::string("SalientObjectDetector: fitting the network's map failed: ") + e.what());
        return std::nullopt;
    }
}

std::optional<GreyMask> opencv::boundByMap(const SalientObjectOptions& options, const graphics::Image& image,
                                           const GreyMask& ruled, const GreyMask& map) {
    if (ruled.empty() || map.empty()) return std::nullopt;
    try {
        const cv::Mat weight = subjectWeight(map);
        const cv::Mat region = mapRegion(weight);
        if (region.empty()) return std::nullopt;
        // The rules' subject keeps to the region: the map has nothing to correct. Judged at the map's
        // size, which is small.
        const cv::Mat rules = subjectWeight(ruled);
        cv::Mat small;
        cv::resize(rules, small, region.size(), 0, 0, cv::INTER_LINEAR);
        const double total = cv::sum(small)[0];
        if (total <= 0 || cv::sum(cv::min(small, region))[0] >= kKeptInRegion * total) return std::nullopt;
        const cv::Mat work = ImageBridge::uprightBgr(image, options.workingSide);
        if (work.empty()) return std::nullopt;
        cv::Mat workRules, workRegion, workWeight;
        cv::resize(rules, workRules, work.size(), 0, 0, cv::INTER_LINEAR);
        cv::resize(region, workRegion, work.size(), 0, 0, cv::INTER_LINEAR);
        cv::resize(weight, workWeight, work.size(), 0, 0, cv::INTER_LINEAR);
        cv::Mat subject = recutInRegion(work, workRules, workRegion, workWeight);
        return maskOf(subject, ruled.polarity(), ruled.width(), ruled.height());
    } catch (const cv::Exception& e) {
        log::warning(std::string("SalientObjectDetector: holding the subject to the network's map failed: ") +
                     e.what());
        return std::nullopt;
    }
}

} // namespace platform::ml
