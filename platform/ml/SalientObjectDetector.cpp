#include "platform/ml/SalientObjectDetector.h"

#include "platform/foundation/Log.h"
#include "platform/ml/ImageBridge.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {

// Below this spread of every colour channel a photo has nothing that stands out.
constexpr double kUniformStdDev = 2.0;
// GrabCut needs a few pixels of each kind; tiny photos are worked on at this size at least.
constexpr int kMinWorkingSide = 16;
// Seed geometry, as fractions of the photo's width and height.
constexpr double kFrame = 0.06; // sure-background frame (left, top, right)
// Colours this close (Lab, 8-bit units) to a colour of the background frame count as background
// when the plain seeds fail.
constexpr double kBackgroundColourDistance = 18.0;
// The colour-pruned result is taken only when it keeps this share of the photo as subject, its
// outline is this many times sharper than the photo's average gradient (a subject standing
// clearly apart from a smooth background) and this much sharper than the plain result's.
constexpr double kMinSubjectArea = 0.01;
constexpr double kClearOutline = 6.0;
constexpr double kBetterOutline = 1.3;
constexpr int kMinSeedPixels = 64;
// Faces smaller than this share of the shorter side do not seed the subject.
constexpr double kMinFaceFraction = 0.08;
// Edge refinement on the working copy: the guided filter's radius (fraction of the longer side)
// and regularisation (8-bit units squared), and how much steeper the edge ramp is made.
constexpr double kRefineRadius = 0.012;
constexpr double kRefineEps = 400.0;
constexpr double kRefineSteepness = 2.0;

// GrabCut and k-means draw from the calling thread's OpenCV random generator. Pinning its
// state for the duration makes the same photo always give the same mask; the caller's
// generator state is restored afterwards.
class FixedRandomState {
public:
    FixedRandomState() : m_saved(cv::theRNG().state) { cv::theRNG().state = 0x5eed5eedULL; }
    ~FixedRandomState() { cv::theRNG().state = m_saved; }
    FixedRandomState(const FixedRandomState&) = delete;
    FixedRandomState& operator=(const FixedRandomState&) = delete;

private:
    std::uint64_t m_saved;
};

cv::Rect clampRect(const cv::Rect& r, const cv::Size& size) {
    return r & cv::Rect(0, 0, size.width, size.height);
}

// The initial labelling: sure background along the left, right and top edges, probable
// subject in the centred rectangle that runs down to the bottom edge, faces and the caller's
// sure subject (0/255, or empty) as sure subject.
cv::Mat seedMask(const cv::Size& size, const std::vector<cv::Rect>& faces, const cv::Mat& sure) {
    cv::Mat mask(size, CV_8UC1, cv::Scalar(cv::GC_BGD));
    // Sure background: a thin frame on the left, top and right. Probably subject: all inside
    // it, down to the bottom edge.
    const int mx = std::max(1, static_cast<int>(std::lround(size.width * kFrame)));
    const int my = std::max(1, static_cast<int>(std::lround(size.height * kFrame)));
    mask(cv::Rect(mx, my, std::max(1, size.width - 2 * mx), std::max(1, size.height - my))) = cv::GC_PR_FGD;

    for (const auto& f : faces) {
        // The head above and around the face (hair), then the body below it: probable subject.
        cv::Rect head(f.x - f.width / 4, f.y - f.height / 3, f.width + f.width / 2, f.height + f.height / 3);
        mask(clampRect(head, size)) = cv::GC_PR_FGD;
        cv::Rect body(f.x - f.width, f.y + f.height, f.width * 3, size.height);
        mask(clampRect(body, size)) = cv::GC_PR_FGD;
        // The face itself and the neck and chest straight below it: sure subject.
        cv::Rect core(f.x + f.width / 8, f.y + f.height / 8, f.width * 3 / 4, f.height * 3 / 4);
        mask(clampRect(core, size)) = cv::GC_FGD;
        cv::Rect torso(f.x + f.width / 4, f.y + f.height, f.width / 2, f.height * 2);
        mask(clampRect(torso, size)) = cv::GC_FGD;
    }
    if (!sure.empty()) {
        // The given region may reach into the background frame (a person cut by the photo's edge).
        // Its outline came from a coarser map, so only its inside is sure.
        mask.setTo(cv::GC_PR_FGD, sure);
        cv::Mat core;
        cv::erode(sure, core, cv::Mat());
        mask.setTo(cv::GC_FGD, core);
    }
    return mask;
}

// Keeps the largest region, any region holding a face and any region touching the sure subject
// (0/255, or empty); fills small holes.
cv::Mat keepMainRegion(const cv::Mat& subject, const std::vector<cv::Rect>& faces, const cv::Mat& sure) {
    cv::Mat labels, stats, centroids;
    int n = cv::connectedComponentsWithStats(subject, labels, stats, centroids, 8, CV_32S);
    if (n <= 1) return cv::Mat::zeros(subject.size(), CV_8UC1);
    std::vector<bool> keep(n, false);
    int largest = 1;
    for (int i = 2; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA)) largest = i;
    keep[largest] = true;
    for (const auto& f : faces) {
        cv::Rect r = clampRect(f, subject.size());
        if (r.empty()) continue;
        cv::Point c(r.x + r.width / 2, r.y + r.height / 2);
        int label = labels.at<int>(c);
        if (label > 0) keep[label] = true;
    }
    if (!sure.empty())
        for (int y = 0; y < labels.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            const uchar* s = sure.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x)
                if (s[x] && l[x] > 0) keep[l[x]] = true;
        }
    cv::Mat out(subject.size(), CV_8UC1);
    for (int y = 0; y < out.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < out.cols; ++x)
            o[x] = keep[l[x]] ? 255 : 0;
    }

    // Holes: background regions that do not touch the border and are small next to the subject.
    cv::Mat holes;
    cv::bitwise_not(out, holes);
    n = cv::connectedComponentsWithStats(holes, labels, stats, centroids, 4, CV_32S);
    const int maxHole = static_cast<int>(out.total() / 100);
    for (int i = 1; i < n; ++i) {
        int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        bool touchesBorder = x == 0 || y == 0 || x + w == out.cols || y + h == out.rows;
        if (touchesBorder || stats.at<int>(i, cv::CC_STAT_AREA) > maxHole) continue;
        out.setTo(255, labels == i);
    }
    return out;
}

// Pixels of the seeded subject area whose colour is common along the sure-background frame
// become probable background. Used when the plain seeds fail: a thin subject in front of a
// large uniform background (a rocket against the sky) otherwise lets the background's colour
// dominate the subject's colour model, and the whole centre comes out as subject.
void markBackgroundColours(const cv::Mat& bgr, cv::Mat& labels) {
    FixedRandomState pinned;
    cv::Mat lab;
    cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Vec3f> frame;
    for (int y = 0; y < lab.rows; ++y)
        for (int x = 0; x < lab.cols; ++x)
            if (labels.at<uchar>(y, x) == cv::GC_BGD) frame.push_back(cv::Vec3f(lab.at<cv::Vec3b>(y, x)));
    const int k = std::min<int>(8, static_cast<int>(frame.size()));
    if (k < 1) return;
    cv::Mat samples(static_cast<int>(frame.size()), 3, CV_32F, frame.data());
    cv::Mat assignment, centres;
    cv::kmeans(samples, k, assignment,
               cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 8, 1.0), 1,
               cv::KMEANS_PP_CENTERS, centres);
    const float limit = static_cast<float>(kBackgroundColourDistance * kBackgroundColourDistance);
    for (int y = 0; y < lab.rows; ++y)
        for (int x = 0; x < lab.cols; ++x) {
            uchar& l = labels.at<uchar>(y, x);
            if (l != cv::GC_PR_FGD) continue;
            cv::Vec3f c(lab.at<cv::Vec3b>(y, x));
            for (int i = 0; i < centres.rows; ++i) {
                cv::Vec3f d = c - cv::Vec3f(centres.ptr<float>(i));
                if (d.dot(d) < limit) {
                    l = cv::GC_PR_BGD;
                    break;
                }
            }
        }
}

cv::Mat subjectOf(const cv::Mat& labels) {
    return (labels == cv::GC_FGD) | (labels == cv::GC_PR_FGD);
}

std::vector<cv::Rect> scaleRects(const std::vector<cv::Rect>& rects, double f) {
    std::vector<cv::Rect> out;
    for (const auto& r : rects)
        out.emplace_back(static_cast<int>(r.x * f), static_cast<int>(r.y * f),
                         std::max(1, static_cast<int>(std::lround(r.width * f))),
                         std::max(1, static_cast<int>(std::lround(r.height * f))));
    return out;
}

// How well an outline follows the photo's edges: mean gradient magnitude along the subject's
// boundary (the photo's own border excluded). A cut through a smooth background scores low.
double outlineScore(const cv::Mat& grey, const cv::Mat& subject) {
    cv::Mat gx, gy, magnitude;
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, magnitude);
    cv::Mat eroded, boundary;
    cv::erode(subject, eroded, cv::Mat());
    boundary = subject & ~eroded;
    cv::Rect inner(1, 1, std::max(0, subject.cols - 2), std::max(0, subject.rows - 2));
    cv::Mat border = cv::Mat::ones(subject.size(), CV_8UC1) * 255;
    border(inner) = 0;
    boundary.setTo(0, border);
    if (cv::countNonZero(boundary) == 0) return 0;
    return cv::mean(magnitude, boundary)[0];
}

cv::Mat grabCutSubject(const cv::Mat& small, const cv::Mat& seeds, int iterations) {
    FixedRandomState pinned;
    cv::Mat labels = seeds.clone(), bgdModel, fgdModel;
    cv::grabCut(small, labels, cv::Rect(), bgdModel, fgdModel, iterations, cv::GC_INIT_WITH_MASK);
    return subjectOf(labels);
}

// The subject on a small copy. GrabCut runs twice: from the plain seeds, and from seeds whose
// subject area has the background frame's colours taken out. The plain seeds suit subjects that
// fill the frame (the frame's colours are partly the subject's); the second suits thin subjects
// in front of a large uniform background (a rocket against the sky), where the background's
// colours otherwise dominate the subject's colour model and the whole centre comes out as
// subject. The second wins only when its outline stands out sharply (see the constants above).
cv::Mat coarseSubject(const cv::Mat& small, const std::vector<cv::Rect>& faces, const cv::Mat& sure,
                      int iterations) {
    cv::Mat seeds = seedMask(small.size(), faces, sure);
    // GrabCut learns the background from the frame. A sure subject that takes in the whole frame
    // (a person filling a tall photo) leaves nothing to learn from: the subject is then what the
    // caller was sure of.
    if (cv::countNonZero(seeds == cv::GC_BGD) == 0)
        return keepMainRegion(sure.empty() ? subjectOf(seeds) : sure, faces, sure);
    cv::Mat pruned = seeds.clone();
    markBackgroundColours(small, pruned);
    // GrabCut fits five colour clusters per side: too few subject pixels left means no second try.
    if (cv::countNonZero(subjectOf(pruned)) < kMinSeedPixels)
        return keepMainRegion(grabCutSubject(small, seeds, iterations), faces, sure);
    // The two runs are independent: run them side by side.
    cv::Mat results[2];
    std::string failures[2];
    cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            // Exceptions must not leave a worker thread; they are raised again below.
            try {
                results[i] =
                    keepMainRegion(grabCutSubject(small, i == 0 ? seeds : pruned, iterations), faces, sure);
            } catch (const cv::Exception& e) {
                failures[i] = e.what();
            }
        }
    });
    if (!failures[0].empty()) CV_Error(cv::Error::StsError, failures[0]);
    if (!failures[1].empty()) return results[0];
    const cv::Mat& plain = results[0];
    const cv::Mat& contrast = results[1];

    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    double plainScore = outlineScore(grey, plain), contrastScore = outlineScore(grey, contrast);
    double contrastArea = static_cast<double>(cv::countNonZero(contrast)) / contrast.total();
    cv::Mat gx, gy, magnitude;
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, magnitude);
    const double typicalEdge = std::max(1.0, cv::mean(magnitude)[0]);
    if (contrastArea >= kMinSubjectArea && contrastScore >= kClearOutline * typicalEdge &&
        contrastScore > plainScore * kBetterOutline)
        return contrast;
    return plain;
}

// Edge-preserving smoothing of a one-channel 8-bit `src` guided by the 8-bit BGR `guide`
// (the colour guided filter: per window, `src` as a linear function of the guide's three
// channels). `eps` is in 8-bit units squared. The result is 8-bit. Written here rather than
// taken from OpenCV's extra modules: that library pulls in a hundred more shared libraries
// (image formats the app never reads through it), and loading them slowed every launch.
cv::Mat colourGuidedFilter(const cv::Mat& guide, const cv::Mat& src, int radius, double eps) {
    const cv::Size window(2 * radius + 1, 2 * radius + 1);
    auto mean = [&](const cv::Mat& m) {
        cv::Mat out;
        cv::boxFilter(m, out, CV_32F, window, cv::Point(-1, -1), true, cv::BORDER_REFLECT);
        return out;
    };
    cv::Mat I[3], p;
    {
        cv::Mat g32;
        guide.convertTo(g32, CV_32F);
        cv::split(g32, I);
        src.convertTo(p, CV_32F);
    }
    cv::Mat mI[3], mp = mean(p), covIp[3], var[6];
    for (int c = 0; c < 3; ++c) {
        mI[c] = mean(I[c]);
        covIp[c] = mean(I[c].mul(p)) - mI[c].mul(mp);
    }
    const int pairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    for (int k = 0; k < 6; ++k)
        var[k] = mean(I[pairs[k][0]].mul(I[pairs[k][1]])) - mI[pairs[k][0]].mul(mI[pairs[k][1]]);
    cv::Mat a[3], b(src.size(), CV_32F);
    for (auto& m : a)
        m.create(src.size(), CV_32F);
    cv::parallel_for_(cv::Range(0, src.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const float* v[6];
            for (int k = 0; k < 6; ++k)
                v[k] = var[k].ptr<float>(y);
            const float *c0 = covIp[0].ptr<float>(y), *c1 = covIp[1].ptr<float>(y),
                        *c2 = covIp[2].ptr<float>(y);
            const float *m0 = mI[0].ptr<float>(y), *m1 = mI[1].ptr<float>(y), *m2 = mI[2].ptr<float>(y);
            const float* pm = mp.ptr<float>(y);
            float *a0 = a[0].ptr<float>(y), *a1 = a[1].ptr<float>(y), *a2 = a[2].ptr<float>(y),
                  *bb = b.ptr<float>(y);
            for (int x = 0; x < src.cols; ++x) {
                const double s00 = v[0][x] + eps, s01 = v[1][x], s02 = v[2][x], s11 = v[3][x] + eps,
                             s12 = v[4][x], s22 = v[5][x] + eps;
                // The inverse of the symmetric covariance through its cofactors.
                const double i00 = s11 * s22 - s12 * s12, i01 = s02 * s12 - s01 * s22,
                             i02 = s01 * s12 - s02 * s11, i11 = s00 * s22 - s02 * s02,
                             i12 = s01 * s02 - s00 * s12, i22 = s00 * s11 - s01 * s01;
                const double det = s00 * i00 + s01 * i01 + s02 * i02;
                const double x0 = c0[x], x1 = c1[x], x2 = c2[x];
                const double r0 = (i00 * x0 + i01 * x1 + i02 * x2) / det;
                const double r1 = (i01 * x0 + i11 * x1 + i12 * x2) / det;
                const double r2 = (i02 * x0 + i12 * x1 + i22 * x2) / det;
                a0[x] = float(r0), a1[x] = float(r1), a2[x] = float(r2);
                bb[x] = float(pm[x] - r0 * m0[x] - r1 * m1[x] - r2 * m2[x]);
            }
        }
    });
    cv::Mat q = mean(b);
    for (int c = 0; c < 3; ++c)
        q += mean(a[c]).mul(I[c]);
    cv::Mat out;
    q.convertTo(out, CV_8U);
    return out;
}

// Brings a coarse subject to the working copy's size with its outline following the photo's
// edges: an edge-preserving (guided) filter of the upscaled mask, guided by the photo, then a
// steeper ramp so that the edge stays soft but narrow.
cv::Mat refineSubject(const cv::Mat& work, const cv::Mat& coarse) {
    cv::Mat up;
    cv::resize(coarse, up, work.size(), 0, 0, cv::INTER_LINEAR);
    const int radius =
        std::max(2, static_cast<int>(std::lround(kRefineRadius * std::max(work.cols, work.rows))));
    cv::Mat refined = colourGuidedFilter(work, up, radius, kRefineEps);
    refined.convertTo(refined, CV_8U, kRefineSteepness, 127.5 * (1.0 - kRefineSteepness));
    return refined;
}

} // namespace

SalientObjectDetector::SalientObjectDetector() : SalientObjectDetector(Options{}) {}

SalientObjectDetector::SalientObjectDetector(Options options, const FaceDetector* faces)
    : m_options(options), m_faces(faces) {
    m_options.workingSide = std::clamp(m_options.workingSide, kMinWorkingSide, 4096);
    m_options.coarseSide = std::clamp(m_options.coarseSide, kMinWorkingSide, m_options.workingSide);
    m_options.iterations = std::clamp(m_options.iterations, 1, 20);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image, MaskPolarity polarity,
                                                      int outputWidth, int outputHeight) const {
    return run(image, nullptr, nullptr, polarity, outputWidth, outputHeight);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image,
                                                      const std::vector<FaceObservation>& faces,
                                                      MaskPolarity polarity, int outputWidth,
                                                      int outputHeight) const {
    return run(image, &faces, nullptr, polarity, outputWidth, outputHeight);
}

std::optional<GreyMask> SalientObjectDetector::detect(const graphics::Image& image,
                                                      const GreyMask& sureSubject, MaskPolarity polarity,
                                                      int outputWidth, int outputHeight) const {
    return run(image, nullptr, &sureSubject, polarity, outputWidth, outputHeight);
}

std::optional<GreyMask> SalientObjectDetector::run(const graphics::Image& image,
                                                   const std::vector<FaceObservation>* knownFaces,
                                                   const GreyMask* sureSubject, MaskPolarity polarity,
                                                   int outputWidth, int outputHeight) const {
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = upright.width;
        outputHeight = upright.height;
    }
    try {
        cv::Mat work = ImageBridge::uprightBgr(image, m_options.workingSide);
        if (work.cols < kMinWorkingSide || work.rows < kMinWorkingSide) {
            double f = static_cast<double>(kMinWorkingSide) / std::min(work.cols, work.rows);
            cv::resize(work, work, cv::Size(), f, f, cv::INTER_NEAREST);
        }

        cv::Scalar mean, stddev;
        cv::meanStdDev(work, mean, stddev);
        if (std::max({stddev[0], stddev[1], stddev[2]}) < kUniformStdDev)
            return GreyMask::background(outputWidth, outputHeight, polarity);

        std::vector<cv::Rect> faces;
        if (knownFaces) {
            const double toWork = static_cast<double>(work.cols) / upright.width;
            for (const auto& f : *knownFaces)
                faces.emplace_back(static_cast<int>(f.bounds.minX() * toWork),
                                   static_cast<int>(f.bounds.minY() * toWork),
                                   static_cast<int>(std::ceil(std::abs(f.bounds.width()) * toWork)),
                                   static_cast<int>(std::ceil(std::abs(f.bounds.height()) * toWork)));
        } else if (m_options.useFaces && m_faces) {
            for (const auto& f : m_faces->detectFaces(work, kMinFaceFraction))
                faces.emplace_back(static_cast<int>(f.bounds.x()), static_cast<int>(f.bounds.y()),
                                   static_cast<int>(f.bounds.width()), static_cast<int>(f.bounds.height()));
        }

        // Decide the subject on a small copy, then sharpen its outline on the working copy.
        cv::Mat small = work;
        const int longest = std::max(work.cols, work.rows);
        if (longest > m_options.coarseSide) {
            double f = static_cast<double>(m_options.coarseSide) / longest;
            cv::resize(work, small, cv::Size(), f, f, cv::INTER_AREA);
        }
        const double toSmall = static_cast<double>(small.cols) / work.cols;
        cv::Mat sure;
        if (sureSubject && !sureSubject->empty()) {
            cv::Mat given = ImageBridge::matView(*sureSubject), sized;
            cv::resize(given, sized, small.size(), 0, 0, cv::INTER_AREA);
            sure = sureSubject->polarity() == MaskPolarity::SubjectDark ? sized < 128 : sized >= 128;
        }
        cv::Mat subject = coarseSubject(small, scaleRects(faces, toSmall), sure, m_options.iterations);
        // Smooth the outline: open then close away single-pixel spurs and notches; then soften
        // the edge along the photo's edges so that the upscaled mask has no staircase.
        cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
        cv::morphologyEx(subject, subject, cv::MORPH_OPEN, kernel);
        cv::morphologyEx(subject, subject, cv::MORPH_CLOSE, kernel);
        if (small.size() != work.size())
            subject = refineSubject(work, subject);
        else
            cv::GaussianBlur(subject, subject, cv::Size(0, 0), 1.0);

        if (polarity == MaskPolarity::SubjectDark) cv::bitwise_not(subject, subject);
        return ImageBridge::toMask(subject, polarity).resized(outputWidth, outputHeight);
    } catch (const cv::Exception& e) {
        log::warning(std::string("SalientObjectDetector: segmentation failed: ") + e.what());
        return std::nullopt;
    }
}

} // namespace platform::ml
