#include "platform/ml/SalientObjectDetector.h"

#include "platform/foundation/Trace.h"
#include "platform/ml/MlModule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>
#include <utility>

namespace platform::ml {

namespace {
// GrabCut needs a few pixels of each kind; tiny photos are worked on at this size at least.
constexpr int kMinWorkingSide = 16;
// The detector's animal classes (bird to giraffe). It places animals' boxes well even when it is
// unsure which animal it sees (a squirrel scores low as a bird), so they are trusted from a lower
// score.
constexpr int kFirstAnimal = 14;
constexpr int kLastAnimal = 23;
// The most confident boxes looked at for one the detector trusts.
constexpr int kMaxObjects = 8;

// A second trusted box apart from the best one (overlapping it by less than `kRivalOverlap`, as
// intersection over union) scoring at least `kRivalScore` of its score is a second subject the
// detector is about as sure of (a pot and the cup beside it): it has not singled out one.
constexpr double kRivalOverlap = 0.3;
constexpr double kRivalScore = 0.8;

// Where the salient-object rules find no subject they are confident of, the detector's best box
// seeds it from this lower score when it covers at most this share of the photo: subjects outside
// its classes (a small flower in moss) still draw a box that singles them out, and a box beats a
// photo left all grey. A larger box at that score singles nothing out.
constexpr double kLesserScore = 0.15;
constexpr double kLesserArea = 0.25;

// A box covering most of the photo is cut at this many pixels along the photo's longer side to trim
// the rules' subject: enough for where the ground runs out of the box.
constexpr int kTrimSide = 200;

bool isAnimal(const ObjectDetection& object) {
    return object.classId >= kFirstAnimal && object.classId <= kLastAnimal;
}

bool trusted(const ObjectDetection& object, const SalientObjectOptions& options) {
    return object.score >= (isAnimal(object) ? options.minAnimalScore : options.minObjectScore);
}

// Where a trusted box cannot seed the cut (it covers most of the photo), the salient-object rules
// decide the subject, but the box still bounds it: what they keep outside the box grown by this
// share of its longer side each way (a leaf above a butterfly, the perch below a bird) is ground.
// A sure subject the caller hands over is its own word on where the subject is: it is kept.
constexpr double kBoxSlack = 0.01;

// Clears the mask outside `box` grown by `slack` of its longer side each way, but not where `sure`
// (the caller's sure subject, or nullptr) holds the subject.
void clearOutside(GreyMask& mask, const ObjectDetection& box, double slack, const GreyMask* sure) {
    if (mask.empty()) return;
    if (sure && sure->empty()) sure = nullptr;
    const double w = mask.width(), h = mask.height();
    const double grow = slack * std::max((box.right - box.left) * w, (box.bottom - box.top) * h);
    const int left = std::max(0, static_cast<int>(std::floor(box.left * w - grow)));
    const int top = std::max(0, static_cast<int>(std::floor(box.top * h - grow)));
    const int right = std::min(mask.width(), static_cast<int>(std::ceil(box.right * w + grow)));
    const int bottom = std::min(mask.height(), static_cast<int>(std::ceil(box.bottom * h + grow)));
    const std::uint8_t none = mask.polarity() == MaskPolarity::SubjectDark ? 255 : 0;
    auto vouched = [&](int x, int y) {
        if (!sure) return false;
        return sure->isSubject(std::min(sure->width() - 1, x * sure->width() / mask.width()),
                               std::min(sure->height() - 1, y * sure->height() / mask.height()));
    };
    // Only what lies outside the box is looked at.
    auto clear = [&](int y, int from, int to) {
        std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * mask.width();
        for (int x = from; x < to; ++x)
            if (!vouched(x, y)) row[x] = none;
    };
    for (int y = 0; y < mask.height(); ++y) {
        if (y < top || y >= bottom) {
            clear(y, 0, mask.width());
        } else {
            clear(y, 0, left);
            clear(y, right, mask.width());
        }
    }
}

// A faceless person's map is taken for a person or an animal only where the detector reports one
// (at any score it reports) whose box holds at least this share of the map.
constexpr double kGuessInBox = 0.5;

bool personOrAnimal(const ObjectDetection& object) {
    return object.classId == 0 || isAnimal(object);
}

// Whether a box of a person or an animal among `objects` holds most of the subject of `guess`.
bool guessConfirmed(const GreyMask& guess, const std::vector<ObjectDetection>& objects) {
    const int w = guess.width(), h = guess.height();
    long total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            total += guess.isSubject(x, y);
    if (total == 0) return false;
    for (const auto& object : objects) {
        if (!personOrAnimal(object)) continue;
        const int left = std::clamp(static_cast<int>(std::floor(object.left * w)), 0, w);
        const int right = std::clamp(static_cast<int>(std::ceil(object.right * w)), 0, w);
        const int top = std::clamp(static_cast<int>(std::floor(object.top * h)), 0, h);
        const int bottom = std::clamp(static_cast<int>(std::ceil(object.bottom * h)), 0, h);
        long inside = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                inside += guess.isSubject(x, y);
        if (inside >= kGuessInBox * total) return true;
    }
    return false;
}

double overlap(const ObjectDetection& a, const ObjectDetection& b) {
    const double w = std::max(0.0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const double h = std::max(0.0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    const double both = w * h;
    const double either =
        (a.right - a.left) * (a.bottom - a.top) + (b.right - b.left) * (b.bottom - b.top) - both;
    return either > 0 ? both / either : 0.0;
}
} // namespace

SalientObjectDetector::SalientObjectDetector() : SalientObjectDetector(Options{}) {}

SalientObjectDetector::SalientObjectDetector(Options options, const FaceDetector* faces,
                                             std::shared_ptr<const ObjectDetectionNetwork> objects)
    : m_options(options), m_faces(faces), m_objects(std::move(objects)) {
    m_options.workingSide = std::clamp(m_options.workingSide, kMinWorkingSide, 4096);
    m_options.coarseSide = std::clamp(m_options.coarseSide, kMinWorkingSide, m_options.workingSide);
    m_options.superpixels = std::clamp(m_options.superpixels, 16, 2000);
    m_options.iterations = std::clamp(m_options.iterations, 1, 20);
    m_options.minConfidence = std::clamp(m_options.minConfidence, 0.0, 1.0);
    m_options.minObjectScore = std::clamp(m_options.minObjectScore, 0.0, 1.0);
    m_options.minAnimalScore = std::clamp(m_options.minAnimalScore, 0.0, 1.0);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image, MaskPolarity polarity,
                                                      int outputWidth, int outputHeight,
                                                      SalientObjectReport* report) const {
    return run(image, nullptr, nullptr, SureSubjectSource::Caller, polarity, outputWidth, outputHeight,
               report);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image,
                                                      const std::vector<FaceObservation>& faces,
                                                      MaskPolarity polarity, int outputWidth,
                                                      int outputHeight, SalientObjectReport* report) const {
    return run(image, &faces, nullptr, SureSubjectSource::Caller, polarity, outputWidth, outputHeight,
               report);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image,
                                                      const GreyMask& sureSubject, MaskPolarity polarity,
                                                      int outputWidth, int outputHeight,
                                                      SalientObjectReport* report,
                                                      SureSubjectSource source) const {
    return run(image, nullptr, &sureSubject, source, polarity, outputWidth, outputHeight, report);
}

std::optional<GreyMask> SalientObjectDetector::run(const graphics::Image& image,
                                                   const std::vector<FaceObservation>* knownFaces,
                                                   const GreyMask* sureSubject, SureSubjectSource source,
                                                   MaskPolarity polarity, int outputWidth, int outputHeight,
                                                   SalientObjectReport* report) const {
    // Without the module the photo cannot be processed at all (the module says why, once).
    const auto* functions = MlModule::functions();
    if (!functions) {
        if (report) *report = {};
        return std::nullopt;
    }
    if (m_objects && !knownFaces) {
        std::vector<ObjectDetection> objects;
        double detectTime = 0;
        auto detectObjects = [&] {
            foundation::trace::Span span("mask.subject.detector");
            const auto start = std::chrono::steady_clock::now();
            objects = m_objects->detect(
                image, std::min({m_options.minObjectScore, m_options.minAnimalScore, kLesserScore}),
                kMaxObjects);
            detectTime =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        // A faceless person's map decides how the rules start, so the detector answers first: the map
        // stands only where it sees a person or an animal holding most of it (the person network also
        // answers to apples, flower beds and leaves).
        const bool detectFirst = sureSubject && source == SureSubjectSource::FacelessPerson;
        if (detectFirst) {
            detectObjects();
            if (!guessConfirmed(*sureSubject, objects)) sureSubject = nullptr;
        }
        // Otherwise the rules need nothing of the detector until the end, and every photo a box does not
        // settle by itself needs them: they start at once, beside the detector, and where a box settles
        // the photo they are told to stop at their next step. Joined on every way out: a thread left
        // running would end the app.
        std::optional<GreyMask> rulesMask;
        SalientObjectReport rulesReport;
        std::exception_ptr rulesFailure;
        std::atomic<bool> stopRules{false};
        std::thread rules;
        auto startRules = [&] {
            rules = std::thread([&] {
                foundation::trace::Span span("mask.subject.rules");
                try {
                    rulesMask =
                        functions->detectSubject(m_options, m_faces, image, knownFaces, sureSubject, polarity,
                                                 outputWidth, outputHeight, &rulesReport, &stopRules);
                } catch (...) {
                    rulesFailure = std::current_exception();
                }
            });
        };
        struct Joined {
            std::thread& thread;
            std::atomic<bool>& stop;
            ~Joined() {
                stop = true;
                if (thread.joinable()) thread.join();
            }
        } joined{rules, stopRules};
        if (!detectFirst) {
            startRules();
            detectObjects();
        }
        const auto best = std::find_if(objects.begin(), objects.end(),
                                       [&](const ObjectDetection& o) { return trusted(o, m_options); });
        const bool rivalled =
            best != objects.end() && std::any_of(best + 1, objects.end(), [&](const auto& o) {
                return trusted(o, m_options) && o.score >= kRivalScore * best->score &&
                       overlap(o, *best) < kRivalOverlap;
            });
        if (best != objects.end() && !rivalled) {
            foundation::trace::Span span("mask.subject.cut");
            auto mask = functions->cutObject(m_options, image, *best, ObjectCut::Bounded, sureSubject,
                                             polarity, outputWidth, outputHeight, report);
            if (mask) {
                if (report) {
                    report->fromObject = true;
                    report->detect = detectTime;
                }
                return mask;
            }
        }
        if (detectFirst) startRules();
        // The photo is left grey only when no box singles anything out either: a trusted box too
        // large to seed the cut (a motorcycle filling a garage photo), or a less sure small one. The
        // small box's cut is quick and is made while the rules finish; the large box, whose rules
        // mostly find the subject (a bird on its perch), is cut whole only when they find none.
        const bool large = best != objects.end() && !rivalled;
        const ObjectDetection* fallback = large ? &*best : nullptr;
        if (best == objects.end() && !objects.empty()) {
            const auto& top = objects.front();
            if (top.score >= kLesserScore && (top.right - top.left) * (top.bottom - top.top) <= kLesserArea)
                fallback = &top;
        }
        std::optional<GreyMask> cut;
        SalientObjectReport cutReport;
        auto cutFallback = [&] {
            foundation::trace::Span span("mask.subject.cut");
            try {
                cut = functions->cutObject(m_options, image, *fallback, ObjectCut::AnySize, sureSubject,
                                           polarity, outputWidth, outputHeight, &cutReport);
            } catch (...) {
                cut.reset(); // no memory for the cut: the rules' answer stands
            }
        };
        // Where the rules do find the subject inside the large box, the ground they keep with it that
        // runs out of the box (the perch under a bird) is trimmed away: the box is cut for that while
        // they finish, quickly and at a small size. The caller's sure subject is kept.
        std::optional<GreyMask> trimCut;
        if (large) {
            const int w = image.uprightPixelWidth();
            const int h = image.uprightPixelHeight();
            const double f = static_cast<double>(kTrimSide) / std::max({w, h, 1});
            const int trimWidth = std::max(1, static_cast<int>(std::lround(w * f)));
            const int trimHeight = std::max(1, static_cast<int>(std::lround(h * f)));
            foundation::trace::Span span("mask.subject.trim");
            try {
                SalientObjectReport trimReport;
                trimCut = functions->cutObject(m_options, image, *best, ObjectCut::Trim, sureSubject,
                                               polarity, trimWidth, trimHeight, &trimReport);
            } catch (...) {
                trimCut.reset(); // no memory for the cut: the rules' answer stands
            }
        } else if (fallback) {
            cutFallback();
        }
        rules.join();
        if (rulesFailure) std::rethrow_exception(rulesFailure);
        auto mask = std::move(rulesMask);
        SalientObjectReport own;
        if (!report) report = &own;
        *report = rulesReport;
        if (large) {
            if (mask && !report->found) cutFallback();
            if (mask) clearOutside(*mask, *best, kBoxSlack, sureSubject);
            if (mask && report->found && trimCut)
                if (auto trimmed = functions->trimToObject(*mask, *trimCut, *best, sureSubject))
                    mask = std::move(trimmed);
        }
        if (mask && !report->found && cut) {
            *report = cutReport;
            report->fromObject = true;
            report->detect = detectTime;
            return cut;
        }
        report->detect = detectTime;
        return mask;
    }
    return functions->detectSubject(m_options, m_faces, image, knownFaces, sureSubject, polarity, outputWidth,
                                    outputHeight, report, nullptr);
}

std::optional<GreyMask> SalientObjectDetector::fitToPhoto(const graphics::Image& image, const GreyMask& map,
                                                          MaskPolarity polarity, int outputWidth,
                                                          int outputHeight) const {
    const auto* functions = MlModule::functions();
    if (!functions) return std::nullopt;
    return functions->fitMapToPhoto(m_options, image, map, polarity, outputWidth, outputHeight);
}

std::optional<GreyMask> SalientObjectDetector::boundByMap(const graphics::Image& image, const GreyMask& ruled,
                                                          const GreyMask& map) const {
    const auto* functions = MlModule::functions();
    if (!functions) return std::nullopt;
    return functions->boundByMap(m_options, image, ruled, map);
}

} // namespace platform::ml
