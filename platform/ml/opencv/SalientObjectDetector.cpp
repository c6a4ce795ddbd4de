#include "platform/ml/SalientObjectDetector.h"

#include "platform/foundation/Log.h"
#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/OpenCvParts.h"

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

// Below this spread of every colour channel a photo has nothing that stands out.
constexpr double kUniformStdDev = 2.0;
// GrabCut needs a few pixels of each kind; tiny photos are worked on at this size at least.
constexpr int kMinWorkingSide = 16;
// Superpixels (SLIC on the coarse copy): how strongly position outweighs colour, and rounds.
constexpr float kSlicCompactness = 10.0f;
constexpr int kSlicRounds = 5;
// Colour scale (Lab units) of "alike" between superpixels, the reach of background-weighted
// contrast (fraction of the photo's longer side), the spread of the border-connectivity weight
// and the smoothness floor between neighbours.
constexpr double kColourSigma = 10.0;
constexpr double kContrastReach = 0.25;
constexpr double kConnectivitySigma = 1.0;
constexpr double kSmoothFloor = 0.1;
// Colour spread: colours this close (Lab) count as one; a spread (variance of position, in
// squared fractions of the longer side) of this much halves a superpixel's subject weight
// roughly; the centre prior's reach.
constexpr double kSpreadColourSigma = 15.0;
constexpr double kSpreadScale = 0.05;
constexpr double kCentreSigma = 0.35;
// Seeds from the saliency map: at or above `kSureSubject` sure subject, at or above
// `kProbableSubject` probably subject, below `kSureBackground` sure background.
constexpr float kSureSubject = 0.7f;
constexpr float kProbableSubject = 0.5f;
constexpr float kSureBackground = 0.2f;
// What the map scores at least this much is salient: it joins a region it touches, keeps a
// separate part of the subject and counts in the share the region must hold.
constexpr float kSalient = 0.6f;
// After GrabCut, what the map scores below this share of the region's mean is dropped.
constexpr double kPruneShare = 0.5;
constexpr int kMinSeedPixels = 16;
// A separate region at least this many times smaller than the largest is no part of the subject.
constexpr int kPartOfSubject = 10;
// A subject covers at least this share of the photo and at most this share.
constexpr double kMinSubjectArea = 0.005;
constexpr double kMaxSubjectArea = 0.9;
// A region meets a side of the photo as a band does when it runs along at least this share of its
// own breadth there.
constexpr double kBandContact = 0.25;
// Below this share of the photo a region is too small to be sure it is the photo's subject.
constexpr double kDominantArea = 0.025;
// A straight row or column of the outline longer than this share of the photo's side needs an
// edge in the photo along it: mean gradient at least this many times the photo's average.
constexpr double kStraightEdgeShare = 0.15;
constexpr double kExplainedEdge = 1.5;
// Ground standing behind the subject: an outline run at least `kGroundRun` of the photo's side
// bounds a part of one colour (8-bit Lab channels within `kGroundColourTolerance` of where it
// starts) that is at least `kGroundMinSide` of the longer side each way, holds `kGroundMinShare`
// to `kGroundMaxShare` of the region, fills `kGroundFill` of its bounding box and whose centre
// lies `kGroundAbove` of the photo's height above the rest's. Rounds of removal, and the share
// removed past which the subject is cut again from its surest part.
constexpr double kGroundRun = 0.06;
constexpr int kGroundColourTolerance = 10;
constexpr double kGroundMinSide = 0.03;
constexpr double kGroundMinShare = 0.015;
constexpr double kGroundMaxShare = 0.3;
constexpr double kGroundFill = 0.55;
constexpr double kGroundAbove = 0.05;
constexpr int kGroundRounds = 3;
constexpr double kGroundRecut = 0.05;
// What the map scores at least this much seeds the second cut as sure subject.
constexpr float kRecutCore = 0.8f;
// Things of other colours standing behind the subject (a sofa and its cushions behind a dog):
// cut again from what the map scores at least `kBehindCore`; the cut is taken when what it drops
// is `kBehindMinShare` to `kBehindMaxShare` of the region, lies `kBehindAbove` of the kept
// subject's height above it and reaches `kBehindBeyond` of its width past one of its sides.
constexpr float kBehindCore = 0.75f;
constexpr double kBehindMinShare = 0.15;
constexpr double kBehindMaxShare = 0.5;
constexpr double kBehindAbove = 0.1;
constexpr double kBehindBeyond = 0.2;
// Parts of the subject the map scores low (a motorcycle's black tyres below its red tank, a
// car's wheels): superpixels next to the subject that are no background (border
// connectivity at most `kPartBackground`) and not unsalient (`kPartSaliency`) join it when they
// lie in the subject's reach (its box grown by `kPartSide`, `kPartAbove` and `kPartBelow` of its
// longer side) and below its centre (by `kPartLow` of its height): things standing behind a
// subject rise above it, its own parts hang below or beside it. A part joins only when a sharp
// edge in the photo bounds it (mean gradient along its outline at least `kPartEdge` times the
// photo's average) and it is no cast shadow: darker than what is around it with the same hue
// (Lab a, b within `kShadowHue`) and nowhere much darker (its tenth-percentile lightness above
// `kShadowDepth` of the surroundings'). Completion that would make the subject more than
// `kPartGrowth` times its size is not taken. Touching candidates form one part, so a part
// that runs on into ground the map also scores high (a pot into a rug, a robot's legs into a play
// mat) runs past the reach and is refused whole.
constexpr double kPartBackground = 0.2;
constexpr double kPartSaliency = 0.1;
constexpr double kPartSide = 0.3;
constexpr double kPartAbove = 0.15;
constexpr double kPartBelow = 0.6;
constexpr double kPartLow = 0.25;
constexpr double kPartEdge = 1.5;
constexpr double kShadowHue = 8.0;
constexpr double kShadowDepth = 0.35;
constexpr double kPartGrowth = 3.0;
// A part cut out of ground it stands on reaches at least this share of the subject's height below
// it; the cut's GrabCut iterations.
constexpr double kPartHang = 0.2;
constexpr int kPartCutIterations = 1;
// The subject is also decided on this many times the superpixels, with these GrabCut iterations;
// where the map is unsure of the first subject (confidence below this), the finer one is taken
// when it keeps this share of the first and adds at least this share of its area, lying mostly
// below it (the added part's centre this far down the first subject's height, or further).
constexpr double kFinerLookBelow = 0.75;
constexpr double kFinerLookScale = 4.0 / 3.0;
constexpr double kFinerKept = 0.95;
constexpr double kFinerAdded = 0.2;
constexpr double kFinerAddedDown = 0.9;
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

// Faces smaller than this share of the shorter side do not seed the subject.
constexpr double kMinFaceFraction = 0.08;
// A face the detector finds itself seeds the subject only where the saliency map averages this.
constexpr double kFaceSaliency = 0.3;
// Edge refinement on the working copy: the guided filter's radius (fraction of the longer side)
// and regularisation (8-bit units squared), and how much steeper the edge ramp is made.
constexpr double kRefineRadius = 0.012;
constexpr double kRefineEps = 400.0;
constexpr double kRefineSteepness = 2.0;
// Shallow focus: a subject sharp before ground that is out of focus. An edge's sharpness is its
// steepest gradient over the brightness range around it (window radius `kFocusReach` of the working
// copy's longer side): about 1/2 for a step, 0.4/σ for one blurred by σ pixels, however dense the
// texture. Only windows spanning at least `kFocusContrast` grey levels tell (JPEG noise and flat
// sky tell nothing). A superpixel with such windows over `kFocusEvidence` of it is sharp at a median
// of at least `kSharpEdge`, out of focus at most `kBlurredEdge`; a smooth one is in focus as the
// textured area nearest it in colour is. A photo shows a shallow focus when both sharp and
// out-of-focus textured areas cover `kShallowShare` of it; then what lies out of focus is ground,
// dropped from the subject when that is a part of some size (`kFocusDrop` of the subject) and
// keeps `kSharpKept` of the subject's sharp area with it (a trim of a few superpixels along a soft
// rim is no ground, and a subject must not fall apart over it).
constexpr double kFocusReach = 0.015;
constexpr double kFocusContrast = 40.0;
constexpr double kFocusEvidence = 0.5;
constexpr double kSharpEdge = 0.3;
constexpr double kBlurredEdge = 0.15;
constexpr double kShallowShare = 0.15;
constexpr double kSharpKept = 0.9;
constexpr double kFocusDrop = 0.05;
// Out-of-focus ground meets the sharp subject (within `kOutlineReach` pixels of the coarse copy)
// along an edge at least `kOutlineEdge` times the photo's mean gradient.
constexpr int kOutlineReach = 2;
constexpr double kOutlineEdge = 1.5;
// A segmentation network's map fitted to the photo: where it scores at least `kMapSure` (of 255) it
// is sure subject, at most `kMapGround` sure ground, each `kMapInset` working-copy pixels inside its
// edge (the map is coarse there); between them GrabCut, `kMapIterations` rounds, settles the outline
// on the photo's colours.
constexpr int kMapSure = 230;
constexpr int kMapGround = 25;
constexpr int kMapInset = 2;
constexpr int kMapIterations = 2;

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

// The initial labelling from the saliency map (CV_32F, 0..1): sure subject where it is high,
// probable subject where it is fair, sure background where it is low, probable background
// elsewhere; faces with the head around them (with `bodies`, the body below them too: faces the
// caller knows are people's) and the caller's sure subject (0/255, or empty) on top.
cv::Mat seedMask(const cv::Mat& saliency, const std::vector<cv::Rect>& faces, bool bodies,
                 const cv::Mat& sure) {
    const cv::Size size = saliency.size();
    cv::Mat mask(size, CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
    mask.setTo(cv::GC_BGD, saliency < kSureBackground);
    mask.setTo(cv::GC_PR_FGD, saliency >= kProbableSubject);
    mask.setTo(cv::GC_FGD, saliency >= kSureSubject);
    for (const auto& f : faces) {
        // The head above and around the face (hair), then the body below it: probable subject.
        cv::Rect head(f.x - f.width / 4, f.y - f.height / 3, f.width + f.width / 2, f.height + f.height / 3);
        mask(clampRect(head, size)) = cv::GC_PR_FGD;
        if (bodies) {
            cv::Rect body(f.x - f.width, f.y + f.height, f.width * 3, size.height);
            mask(clampRect(body, size)) = cv::GC_PR_FGD;
        }
        // The face itself and the neck and chest straight below it: sure subject.
        cv::Rect core(f.x + f.width / 8, f.y + f.height / 8, f.width * 3 / 4, f.height * 3 / 4);
        mask(clampRect(core, size)) = cv::GC_FGD;
        if (bodies) {
            cv::Rect torso(f.x + f.width / 4, f.y + f.height, f.width / 2, f.height * 2);
            mask(clampRect(torso, size)) = cv::GC_FGD;
        }
    }
    if (!sure.empty()) {
        // The given region's outline came from a coarser map, so only its inside is sure.
        mask.setTo(cv::GC_PR_FGD, sure);
        cv::Mat core;
        cv::erode(sure, core, cv::Mat());
        mask.setTo(cv::GC_FGD, core);
    }
    return mask;
}

// Which of the `n` regions numbered in `labels` (CV_32S, 0 for none) meet `mask` (non-zero) anywhere.
std::vector<char> regionsMeeting(const cv::Mat& labels, int n, const cv::Mat& mask) {
    std::vector<char> meets(n, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (m[x] && l[x] > 0) meets[l[x]] = 1;
    }
    return meets;
}

// The regions of `labels` marked in `chosen`, as 0/255.
cv::Mat regionsOf(const cv::Mat& labels, const std::vector<char>& chosen) {
    cv::Mat out(labels.size(), CV_8UC1);
    for (int y = 0; y < out.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < out.cols; ++x)
            o[x] = chosen[l[x]] ? 255 : 0;
    }
    return out;
}

// Keeps the largest region, any region holding a face and any region touching the sure subject
// (0/255, or empty); fills small holes.
cv::Mat keepMainRegion(const cv::Mat& subject, const std::vector<cv::Rect>& faces, const cv::Mat& sure,
                       const cv::Mat& saliency) {
    cv::Mat labels, stats, centroids;
    int n = cv::connectedComponentsWithStats(subject, labels, stats, centroids, 8, CV_32S);
    if (n <= 1) return cv::Mat::zeros(subject.size(), CV_8UC1);
    std::vector<char> keep(n, 0);
    int largest = 1;
    for (int i = 2; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA)) largest = i;
    keep[largest] = 1;
    // Parts of one subject that the ground cuts apart (a cab beside its load, a leaf beside its
    // stem) are kept when they are nearly as salient as the subject is sure to be.
    if (!saliency.empty()) {
        std::vector<double> sum(n, 0.0);
        for (int y = 0; y < labels.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            const float* s = saliency.ptr<float>(y);
            for (int x = 0; x < labels.cols; ++x)
                sum[l[x]] += s[x];
        }
        const int largestArea = stats.at<int>(largest, cv::CC_STAT_AREA);
        for (int i = 1; i < n; ++i) {
            const int area = stats.at<int>(i, cv::CC_STAT_AREA);
            if (area * kPartOfSubject >= largestArea && sum[i] / area >= kSalient) keep[i] = 1;
        }
    }
    for (const auto& f : faces) {
        cv::Rect r = clampRect(f, subject.size());
        if (r.empty()) continue;
        cv::Point c(r.x + r.width / 2, r.y + r.height / 2);
        int label = labels.at<int>(c);
        if (label > 0) keep[label] = 1;
    }
    if (!sure.empty()) {
        const std::vector<char> touching = regionsMeeting(labels, n, sure);
        for (int i = 1; i < n; ++i)
            keep[i] |= touching[i];
    }
    cv::Mat out = regionsOf(labels, keep);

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

double millisecondsSince(std::chrono::steady_clock::time_point& start) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

// SLIC superpixels of a Lab image (CV_32FC3, L in 0..100): about `wanted` compact regions of
// alike colour. Labels are 0..count−1 (CV_32S); a region may come out in more than one piece,
// which the uses below do not mind.
cv::Mat slicLabels(const cv::Mat& lab, int wanted, int& count) {
    const int w = lab.cols, h = lab.rows;
    const double step = std::max(2.0, std::sqrt(static_cast<double>(w) * h / std::max(1, wanted)));
    struct Centre {
        float l, a, b, x, y;
    };
    std::vector<Centre> centres;
    for (double y = step / 2; y < h; y += step)
        for (double x = step / 2; x < w; x += step) {
            const int xi = static_cast<int>(x), yi = static_cast<int>(y);
            const cv::Vec3f c = lab.at<cv::Vec3f>(yi, xi);
            centres.push_back({c[0], c[1], c[2], static_cast<float>(xi), static_cast<float>(yi)});
        }
    if (centres.empty()) centres.push_back({0, 0, 0, 0, 0});
    cv::Mat labels(lab.size(), CV_32S, cv::Scalar(0));
    cv::Mat distance(lab.size(), CV_32F);
    const float spatial = static_cast<float>(kSlicCompactness * kSlicCompactness / (step * step));
    const int reach = static_cast<int>(std::ceil(step));
    for (int round = 0; round < kSlicRounds; ++round) {
        distance.setTo(std::numeric_limits<float>::max());
        for (int k = 0; k < static_cast<int>(centres.size()); ++k) {
            const Centre& c = centres[k];
            const int x0 = std::max(0, static_cast<int>(c.x) - reach),
                      x1 = std::min(w, static_cast<int>(c.x) + reach + 1);
            const int y0 = std::max(0, static_cast<int>(c.y) - reach),
                      y1 = std::min(h, static_cast<int>(c.y) + reach + 1);
            for (int y = y0; y < y1; ++y) {
                const cv::Vec3f* p = lab.ptr<cv::Vec3f>(y);
                float* d = distance.ptr<float>(y);
                int* l = labels.ptr<int>(y);
                const float dy = y - c.y;
                for (int x = x0; x < x1; ++x) {
                    const float dl = p[x][0] - c.l, da = p[x][1] - c.a, db = p[x][2] - c.b, dx = x - c.x;
                    const float D = dl * dl + da * da + db * db + (dx * dx + dy * dy) * spatial;
                    if (D < d[x]) {
                        d[x] = D;
                        l[x] = k;
                    }
                }
            }
        }
        std::vector<double> sums(centres.size() * 5, 0.0);
        std::vector<int> counts(centres.size(), 0);
        for (int y = 0; y < h; ++y) {
            const cv::Vec3f* p = lab.ptr<cv::Vec3f>(y);
            const int* l = labels.ptr<int>(y);
            for (int x = 0; x < w; ++x) {
                double* s = &sums[static_cast<std::size_t>(l[x]) * 5];
                s[0] += p[x][0], s[1] += p[x][1], s[2] += p[x][2], s[3] += x, s[4] += y;
                ++counts[l[x]];
            }
        }
        for (std::size_t k = 0; k < centres.size(); ++k) {
            if (counts[k] == 0) continue;
            const double* s = &sums[k * 5];
            const double n = counts[k];
            centres[k] = {float(s[0] / n), float(s[1] / n), float(s[2] / n), float(s[3] / n),
                          float(s[4] / n)};
        }
    }
    // Number the regions that own pixels 0..count−1.
    std::vector<int> renumber(centres.size(), -1);
    count = 0;
    for (int y = 0; y < h; ++y) {
        int* l = labels.ptr<int>(y);
        for (int x = 0; x < w; ++x) {
            if (renumber[l[x]] < 0) renumber[l[x]] = count++;
            l[x] = renumber[l[x]];
        }
    }
    return labels;
}

// The superpixels of the coarse copy and what the saliency needs of them.
struct Superpixels {
    cv::Mat labels; // CV_32S
    int count = 0;
    std::vector<cv::Vec3d> colour;   // mean Lab
    std::vector<cv::Point2d> centre; // mean position, in fractions of the longer side
    std::vector<bool> onBorder;      // touches the photo's border
    std::vector<std::vector<int>> neighbours;
};

Superpixels superpixelsOf(const cv::Mat& lab, int wanted) {
    Superpixels sp;
    sp.labels = slicLabels(lab, wanted, sp.count);
    const int n = sp.count, w = lab.cols, h = lab.rows;
    const double longer = std::max(w, h);
    sp.colour.assign(n, cv::Vec3d(0, 0, 0));
    sp.centre.assign(n, cv::Point2d(0, 0));
    sp.onBorder.assign(n, false);
    std::vector<int> area(n, 0);
    std::vector<char> adjacent(static_cast<std::size_t>(n) * n, 0);
    for (int y = 0; y < h; ++y) {
        const int* l = sp.labels.ptr<int>(y);
        const int* below = y + 1 < h ? sp.labels.ptr<int>(y + 1) : nullptr;
        const cv::Vec3f* p = lab.ptr<cv::Vec3f>(y);
        for (int x = 0; x < w; ++x) {
            const int k = l[x];
            sp.colour[k] += cv::Vec3d(p[x]);
            sp.centre[k] += cv::Point2d(x / longer, y / longer);
            ++area[k];
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) sp.onBorder[k] = true;
            if (x + 1 < w && l[x + 1] != k) adjacent[k * n + l[x + 1]] = adjacent[l[x + 1] * n + k] = 1;
            if (below && below[x] != k) adjacent[k * n + below[x]] = adjacent[below[x] * n + k] = 1;
        }
    }
    sp.neighbours.assign(n, {});
    for (int k = 0; k < n; ++k) {
        sp.colour[k] /= std::max(1, area[k]);
        sp.centre[k] /= std::max(1, area[k]);
        for (int j = 0; j < n; ++j)
            if (adjacent[k * n + j]) sp.neighbours[k].push_back(j);
    }
    return sp;
}

// Saliency per superpixel (0..1), and in `background` how strongly each connects to the border
// (0..1). Background is what connects to the photo's border: a region's
// border connectivity is the length of border it reaches through alike colours over the square
// root of the area it reaches so (geodesic distances over the superpixel graph). Contrast is
// colour distance to nearby superpixels weighted by how sure they are background. The map that
// fits both (foreground where contrast is high, background where connectivity is) and is smooth
// across alike neighbours is the solution of one small linear system.
std::vector<double> superpixelSaliency(const Superpixels& sp, std::vector<double>& background) {
    const int n = sp.count;
    std::vector<double> appearance(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
            appearance[i * n + j] = appearance[j * n + i] = cv::norm(sp.colour[i] - sp.colour[j]);

    // Geodesic distances from every superpixel (Dijkstra; edges only between neighbours).
    const double twoSigma2 = 2 * kColourSigma * kColourSigma;
    background.assign(n, 0.0);
    std::vector<double> geodesic(n);
    for (int s = 0; s < n; ++s) {
        std::fill(geodesic.begin(), geodesic.end(), std::numeric_limits<double>::infinity());
        using Item = std::pair<double, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        geodesic[s] = 0;
        queue.push({0.0, s});
        while (!queue.empty()) {
            auto [d, k] = queue.top();
            queue.pop();
            if (d > geodesic[k]) continue;
            for (int j : sp.neighbours[k]) {
                const double nd = d + appearance[k * n + j];
                if (nd < geodesic[j]) {
                    geodesic[j] = nd;
                    queue.push({nd, j});
                }
            }
        }
        double area = 0, border = 0;
        for (int i = 0; i < n; ++i) {
            const double reach = std::exp(-geodesic[i] * geodesic[i] / twoSigma2);
            area += reach;
            if (sp.onBorder[i]) border += reach;
        }
        const double connectivity = border / std::sqrt(std::max(area, 1e-9));
        background[s] =
            1.0 - std::exp(-connectivity * connectivity / (2 * kConnectivitySigma * kConnectivitySigma));
    }

    std::vector<double> contrast(n, 0.0);
    const double twoReach2 = 2 * kContrastReach * kContrastReach;
    double highest = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const cv::Point2d d = sp.centre[i] - sp.centre[j];
            contrast[i] +=
                appearance[i * n + j] * std::exp(-(d.x * d.x + d.y * d.y) / twoReach2) * background[j];
        }
        highest = std::max(highest, contrast[i]);
    }
    for (double& c : contrast)
        c = highest > 0 ? c / highest : 0;

    // A subject's colours stay together in one place, near the middle more often than not; the
    // ground's colours spread over the photo (a checked cloth, shelves of books, grass).
    const double twoSpread2 = 2 * kSpreadColourSigma * kSpreadColourSigma;
    double middleX = 0, middleY = 0;
    for (int i = 0; i < n; ++i)
        middleX = std::max(middleX, sp.centre[i].x), middleY = std::max(middleY, sp.centre[i].y);
    const cv::Point2d middle(middleX / 2, middleY / 2);
    highest = 0;
    for (int i = 0; i < n; ++i) {
        double weight = 0, variance = 0;
        cv::Point2d mean(0, 0);
        for (int j = 0; j < n; ++j) {
            const double a = appearance[i * n + j];
            const double wj = std::exp(-a * a / twoSpread2);
            weight += wj;
            mean += wj * sp.centre[j];
        }
        mean /= weight;
        for (int j = 0; j < n; ++j) {
            const double a = appearance[i * n + j];
            const cv::Point2d d = sp.centre[j] - mean;
            variance += std::exp(-a * a / twoSpread2) * (d.x * d.x + d.y * d.y);
        }
        variance /= weight;
        const cv::Point2d off = sp.centre[i] - middle;
        const double central = std::exp(-(off.x * off.x + off.y * off.y) / (2 * kCentreSigma * kCentreSigma));
        contrast[i] *= std::exp(-variance / kSpreadScale) * central;
        highest = std::max(highest, contrast[i]);
    }
    for (double& c : contrast)
        c = highest > 0 ? c / highest : 0;

    cv::Mat A = cv::Mat::zeros(n, n, CV_64F), b(n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        A.at<double>(i, i) += background[i] + contrast[i];
        b.at<double>(i) = contrast[i];
        for (int j : sp.neighbours[i]) {
            if (j < i) continue;
            const double a = appearance[i * n + j];
            const double wij = std::exp(-a * a / twoSigma2) + kSmoothFloor;
            A.at<double>(i, i) += wij;
            A.at<double>(j, j) += wij;
            A.at<double>(i, j) -= wij;
            A.at<double>(j, i) -= wij;
        }
    }
    cv::Mat solution;
    if (!cv::solve(A, b, solution, cv::DECOMP_CHOLESKY)) cv::solve(A, b, solution, cv::DECOMP_SVD);
    std::vector<double> saliency(n);
    for (int i = 0; i < n; ++i)
        saliency[i] = std::clamp(solution.at<double>(i), 0.0, 1.0);
    return saliency;
}

// The gradient magnitude of `grey` (CV_32F, Sobel).
cv::Mat gradientOf(const cv::Mat& grey) {
    cv::Mat gx, gy, magnitude;
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, magnitude);
    return magnitude;
}

// The longest straight row or column of the outline of `subject` (0/255) that the photo (`grey`)
// shows no edge along, as a share of the photo's side along it. The photo's own border is no
// outline. Rows one pixel apart count as one (a soft edge rounds to either).
double unexplainedStraightEdge(const cv::Mat& grey, const cv::Mat& subject) {
    const cv::Mat magnitude = gradientOf(grey);
    const double typical = std::max(1.0, cv::mean(magnitude)[0]);
    double worst = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const cv::Mat s = pass == 0 ? subject : cv::Mat(subject.t());
        const cv::Mat g = pass == 0 ? magnitude : cv::Mat(magnitude.t());
        for (int y = 0; y + 1 < s.rows; ++y) {
            int start = -1;
            double strength = 0;
            for (int x = 0; x <= s.cols; ++x) {
                const bool edge = x < s.cols && (s.at<uchar>(y, x) != 0) != (s.at<uchar>(y + 1, x) != 0);
                if (edge) {
                    if (start < 0) start = x, strength = 0;
                    // The photo's edge may lie a pixel off the mask's.
                    float best = 0;
                    for (int dy = -1; dy <= 2; ++dy) {
                        const int yy = std::clamp(y + dy, 0, s.rows - 1);
                        best = std::max(best, g.at<float>(yy, x));
                    }
                    strength += best;
                    continue;
                }
                if (start >= 0) {
                    const int run = x - start;
                    if (static_cast<double>(run) / s.cols > kStraightEdgeShare &&
                        strength / run < kExplainedEdge * typical)
                        worst = std::max(worst, static_cast<double>(run) / s.cols);
                    start = -1;
                }
            }
        }
    }
    return worst;
}

// How sure the region `subject` (0/255, non-empty) is one subject: 0..1.
double confidenceOf(const cv::Mat& bgr, const cv::Mat& saliency, const cv::Mat& subject) {
    const double area = static_cast<double>(cv::countNonZero(subject)) / subject.total();
    if (area < kMinSubjectArea || area > kMaxSubjectArea) return 0;
    const cv::Mat rest = ~subject;

    // The map singles the region out.
    const double mapContrast = cv::mean(saliency, subject)[0] - cv::mean(saliency, rest)[0];

    // Colour models apart: Bhattacharyya distance of the two Lab histograms (0 alike, 1 apart).
    cv::Mat lab;
    cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
    const int channels[] = {0, 1, 2}, bins[] = {8, 12, 12};
    const float range[] = {0, 256};
    const float* ranges[] = {range, range, range};
    cv::Mat inside, outside;
    cv::calcHist(&lab, 1, channels, subject, inside, 3, bins, ranges);
    cv::calcHist(&lab, 1, channels, rest, outside, 3, bins, ranges);
    const double apart = cv::compareHist(inside, outside, cv::HISTCMP_BHATTACHARYYA);

    // Outline along the photo's border: a region that runs along it is more likely ground.
    cv::Mat inner;
    cv::erode(subject, inner, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat outline = subject & ~inner;
    cv::Mat frame = cv::Mat::zeros(subject.size(), CV_8U);
    cv::rectangle(frame, cv::Rect(0, 0, subject.cols, subject.rows), cv::Scalar(255), 1);
    const double onBorder =
        static_cast<double>(cv::countNonZero(outline & frame)) / std::max(1, cv::countNonZero(outline));

    // One subject holds most of what the map calls salient; a crowd of small things spreads it.
    cv::Mat salient;
    cv::threshold(saliency, salient, kSalient, 0, cv::THRESH_TOZERO);
    const double total = cv::sum(salient)[0];
    const double held = total > 0 ? cv::mean(salient, subject)[0] * cv::countNonZero(subject) / total : 0.0;

    // A region reaching from one side of the photo to the opposite one is a band of ground or sky (or a
    // pole): it meets both sides over a fair part of its own breadth. A close-up subject that only
    // grazes one of them with a petal's tip is no band.
    const cv::Rect bounds = cv::boundingRect(subject);
    auto meets = [&](const cv::Mat& side, int breadth) {
        return cv::countNonZero(side) > 0 && cv::countNonZero(side) >= kBandContact * breadth;
    };
    const bool left = meets(subject.col(0), bounds.height),
               right = meets(subject.col(subject.cols - 1), bounds.height);
    const bool top = meets(subject.row(0), bounds.width),
               bottom = meets(subject.row(subject.rows - 1), bounds.width);
    const bool band = (left && right) || (top && bottom && !left && !right);

    auto ramp = [](double v, double lo, double hi) { return std::clamp((v - lo) / (hi - lo), 0.0, 1.0); };
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    const double straight = unexplainedStraightEdge(grey, subject);
    // A dominant subject is no speck; one among other salient things (a chair beside a plant)
    // is still worth a mask the user can correct.
    const double confidence = ramp(mapContrast, 0.15, 0.45) * ramp(apart, 0.3, 0.6) * ramp(held, 0.25, 0.55) *
                              ramp(area, kMinSubjectArea, kDominantArea) * (1.0 - ramp(onBorder, 0.3, 0.6)) *
                              (band || straight > 0 ? 0.0 : 1.0);
    log::debug("SalientObjectDetector: area " + std::to_string(area) + ", map contrast " +
               std::to_string(mapContrast) + ", colours apart " + std::to_string(apart) + ", on border " +
               std::to_string(onBorder) + ", held " + std::to_string(held) + (band ? ", a band" : "") +
               ", unexplained straight edge " + std::to_string(straight) + ": confidence " +
               std::to_string(confidence));
    return confidence;
}

// A straight row or column run of a region's outline, and the side the region lies on.
struct StraightRun {
    bool vertical; // along a column (a left or right side) rather than a row
    int line;      // the region's row (or column) next to the run
    int from, to;  // its extent along the run
    int inward;    // +1: the region lies below (right of) the run; −1: above (left of) it
};

// The straight runs of the outline of `subject` (0/255) at least `minShare` of the photo's side
// along them. The photo's own border is no outline.
std::vector<StraightRun> straightRuns(const cv::Mat& subject, double minShare) {
    std::vector<StraightRun> runs;
    for (int pass = 0; pass < 2; ++pass) {
        const cv::Mat s = pass == 0 ? subject : cv::Mat(subject.t());
        const int minRun = std::max(3, static_cast<int>(minShare * s.cols));
        for (int y = 0; y + 1 < s.rows; ++y) {
            const uchar* above = s.ptr<uchar>(y);
            const uchar* below = s.ptr<uchar>(y + 1);
            int start = -1, side = 0;
            for (int x = 0; x <= s.cols; ++x) {
                int here = 0;
                if (x < s.cols && (above[x] != 0) != (below[x] != 0)) here = below[x] ? 1 : -1;
                if (here != 0 && here == side) continue;
                if (start >= 0 && x - start >= minRun)
                    runs.push_back({pass == 1, side > 0 ? y + 1 : y, start, x, side});
                start = here != 0 ? x : -1;
                side = here;
            }
        }
    }
    return runs;
}

// Things standing behind a subject (books on a shelf, boxes on a counter) can be as salient as the
// subject and join it. Their shape gives them away: a part of the region of one colour (`lab`,
// 8-bit) that a long straight row or column of the region's outline bounds, that all but fills
// its bounding box, and that stands above the rest of the region. A subject's own straight sides
// do not qualify: a bottle's or a truck's body is most of the region, legs and pots stand below
// the rest, and a sliver along a soft edge is too small. The parts found are cleared from `subject`;
// returns whether any was.
bool removeStraightGround(const cv::Mat& lab, cv::Mat& subject) {
    const double total = cv::countNonZero(subject);
    if (total == 0) return false;
    const double minSide = kGroundMinSide * std::max(subject.cols, subject.rows);
    const double above = kGroundAbove * subject.rows;
    cv::Mat ground = cv::Mat::zeros(subject.size(), CV_8U), taken = ground.clone();
    for (const auto& run : straightRuns(subject, kGroundRun)) {
        // The part: what is alike in colour to the strip just inside the run (a few pixels deep,
        // the outermost row of a downscaled photo blends both sides), within the region.
        cv::Mat fill;
        cv::copyMakeBorder(~subject | taken, fill, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(255));
        fill = fill / 255;
        const cv::Scalar tolerance = cv::Scalar::all(kGroundColourTolerance);
        for (int t = run.from; t < run.to; ++t)
            for (int depth = 0; depth < 3; ++depth) {
                const int line = run.line + depth * run.inward;
                const cv::Point seed = run.vertical ? cv::Point(line, t) : cv::Point(t, line);
                if (seed.x < 0 || seed.y < 0 || seed.x >= subject.cols || seed.y >= subject.rows) continue;
                if (fill.at<uchar>(seed.y + 1, seed.x + 1)) continue;
                cv::floodFill(lab, fill, seed, cv::Scalar(), nullptr, tolerance, tolerance,
                              4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (2 << 8));
            }
        const cv::Mat part = fill(cv::Rect(1, 1, subject.cols, subject.rows)) == 2;
        const int area = cv::countNonZero(part);
        if (area == 0) continue;
        taken |= part;
        const cv::Rect box = cv::boundingRect(part);
        const cv::Moments own = cv::moments(part, true), rest = cv::moments(subject & ~part, true);
        if (box.width < minSide || box.height < minSide || area < kGroundMinShare * total ||
            area > kGroundMaxShare * total || static_cast<double>(area) / box.area() < kGroundFill ||
            rest.m00 <= 0 || own.m01 / own.m00 > rest.m01 / rest.m00 - above)
            continue;
        ground |= part;
    }
    if (cv::countNonZero(ground) == 0) return false;
    subject.setTo(0, ground);
    return true;
}

cv::Mat grabCutSubject(const cv::Mat& small, const cv::Mat& seeds, int iterations) {
    FixedRandomState pinned;
    cv::Mat labels = seeds.clone(), bgdModel, fgdModel;
    cv::grabCut(small, labels, cv::Rect(), bgdModel, fgdModel, iterations, cv::GC_INIT_WITH_MASK);
    return subjectOf(labels);
}

// The subject cut again inside `region` (0/255) with its colours learnt from where the map scores
// at least `core`; empty when that is too little to learn from.
cv::Mat cutFromCore(const cv::Mat& small, const cv::Mat& saliency, const cv::Mat& region, float core,
                    int iterations) {
    const cv::Mat sure = region & (saliency >= core);
    if (cv::countNonZero(sure) < kMinSeedPixels) return {};
    // The cut keeps the core; unless the rest could be a thing behind the subject (enough of it,
    // reaching past the core's side) the cut is not worth its time.
    const cv::Mat rest = region & ~sure;
    if (cv::countNonZero(rest) < kBehindMinShare * cv::countNonZero(region)) return {};
    const cv::Rect coreBox = cv::boundingRect(sure), restBox = cv::boundingRect(rest);
    if (std::max(coreBox.x - restBox.x, restBox.br().x - coreBox.br().x) < kBehindBeyond * coreBox.width)
        return {};
    cv::Mat seeds(small.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    seeds.setTo(cv::GC_PR_BGD, region);
    seeds.setTo(cv::GC_FGD, sure);
    return grabCutSubject(small, seeds, iterations) & region;
}

// Whether `kept`, cut from `region`, leaves out a thing standing behind the subject: what it
// drops is a minority of the region, lies above what it keeps and reaches past its side.
bool dropsWhatStandsBehind(const cv::Mat& region, const cv::Mat& kept) {
    const cv::Mat dropped = region & ~kept;
    const double total = cv::countNonZero(region), share = cv::countNonZero(dropped) / std::max(1.0, total);
    if (share < kBehindMinShare || share > kBehindMaxShare) return false;
    const cv::Moments d = cv::moments(dropped, true), k = cv::moments(kept, true);
    if (k.m00 <= 0) return false;
    const cv::Rect keptBox = cv::boundingRect(kept), droppedBox = cv::boundingRect(dropped);
    const double above = (k.m01 / k.m00 - d.m01 / d.m00) / keptBox.height;
    const double beyond = std::max(keptBox.x - droppedBox.x, droppedBox.br().x - keptBox.br().x) /
                          static_cast<double>(keptBox.width);
    return above >= kBehindAbove && beyond >= kBehindBeyond;
}

// Whether `finer` (0/255) keeps all but a sliver of `coarse` (0/255, non-empty) and adds a
// part of some size that hangs below it.
bool addsPartBelow(const cv::Mat& coarse, const cv::Mat& finer) {
    const double area = cv::countNonZero(coarse);
    if (cv::countNonZero(coarse & finer) < kFinerKept * area) return false;
    const cv::Mat added = finer & ~coarse;
    const cv::Moments m = cv::moments(added, true);
    if (m.m00 < kFinerAdded * area) return false;
    const cv::Rect box = cv::boundingRect(coarse);
    return m.m01 / m.m00 >= box.y + kFinerAddedDown * box.height;
}

// The superpixels next to `subject` (0/255, non-empty) that may be parts of it the map scores low,
// grown outward from it (see kPartBackground): the candidates only, as a 0/255 mask.
cv::Mat candidateParts(const Superpixels& sp, const std::vector<double>& saliency,
                       const std::vector<double>& background, const cv::Mat& subject, cv::Rect& reach) {
    const int n = sp.count;
    std::vector<int> inside(n, 0), area(n, 0);
    for (int y = 0; y < subject.rows; ++y) {
        const int* l = sp.labels.ptr<int>(y);
        const uchar* s = subject.ptr<uchar>(y);
        for (int x = 0; x < subject.cols; ++x) {
            ++area[l[x]];
            if (s[x]) ++inside[l[x]];
        }
    }
    const cv::Rect box = cv::boundingRect(subject);
    const double side = std::max(box.width, box.height);
    const int margin = static_cast<int>(kPartSide * side), above = static_cast<int>(kPartAbove * side),
              below = static_cast<int>(kPartBelow * side);
    reach = cv::Rect(box.x - margin, box.y - above, box.width + 2 * margin, box.height + above + below);
    const cv::Moments m = cv::moments(subject, true);
    const double lowest = m.m01 / m.m00 + kPartLow * box.height;
    const double longer = std::max(subject.cols, subject.rows);
    std::vector<char> member(n, 0);
    std::vector<int> queue;
    for (int k = 0; k < n; ++k)
        if (inside[k] * 2 >= area[k]) member[k] = 1, queue.push_back(k);
    for (std::size_t q = 0; q < queue.size(); ++q)
        for (int j : sp.neighbours[queue[q]]) {
            const cv::Point c(static_cast<int>(sp.centre[j].x * longer),
                              static_cast<int>(sp.centre[j].y * longer));
            if (member[j] || sp.onBorder[j] || c.y < lowest || background[j] > kPartBackground ||
                saliency[j] < kPartSaliency)
                continue;
            member[j] = 1;
            queue.push_back(j);
        }
    cv::Mat parts(subject.size(), CV_8U);
    for (int y = 0; y < subject.rows; ++y) {
        const int* l = sp.labels.ptr<int>(y);
        const uchar* s = subject.ptr<uchar>(y);
        uchar* p = parts.ptr<uchar>(y);
        for (int x = 0; x < subject.cols; ++x)
            p[x] = member[l[x]] && !s[x] && inside[l[x]] * 2 < area[l[x]] ? 255 : 0;
    }
    return parts;
}

// Whether the candidate part `part` (0/255) of `subject` is one: a sharp edge of the photo bounds
// it and it is no shadow cast on the ground (see kPartEdge).
bool isPartOfSubject(const cv::Mat& lab, const cv::Mat& gradient, double typicalGradient, const cv::Mat& part,
                     const cv::Mat& subject, const cv::Mat& grown) {
    // Its outline away from the subject, where an edge of the photo must run.
    cv::Mat outer, nearSubject;
    cv::dilate(part, outer, cv::Mat());
    cv::dilate(subject, nearSubject, cv::Mat(), cv::Point(-1, -1), 2);
    cv::Mat outline = outer & ~part & ~nearSubject;
    cv::dilate(outline, outline, cv::Mat());
    if (cv::countNonZero(outline) == 0 || cv::mean(gradient, outline)[0] < kPartEdge * typicalGradient)
        return false;

    cv::Mat wide;
    cv::dilate(part, wide, cv::Mat(), cv::Point(-1, -1), 3);
    const cv::Mat around = wide & ~grown;
    if (cv::countNonZero(around) == 0) return true;
    const cv::Scalar in = cv::mean(lab, part), out = cv::mean(lab, around);
    if (in[0] >= out[0] || std::hypot(in[1] - out[1], in[2] - out[2]) >= kShadowHue) return true;
    int histogram[256] = {0}, count = 0;
    for (int y = 0; y < part.rows; ++y) {
        const uchar* p = part.ptr<uchar>(y);
        const cv::Vec3b* c = lab.ptr<cv::Vec3b>(y);
        for (int x = 0; x < part.cols; ++x)
            if (p[x]) ++histogram[c[x][0]], ++count;
    }
    int tenth = 0;
    for (int seen = histogram[0]; seen < count / 10 && tenth < 255; seen += histogram[++tenth]) {
    }
    return tenth <= kShadowDepth * out[0];
}

// `subject` (0/255, non-empty) with the parts the map scored low that belong to it.
cv::Mat completeSubject(const cv::Mat& small, const Superpixels& sp, const std::vector<double>& saliency,
                        const std::vector<double>& background, const cv::Mat& subject) {
    cv::Rect reach;
    const cv::Mat candidates = candidateParts(sp, saliency, background, subject, reach);
    cv::Mat outOfReach(subject.size(), CV_8U, cv::Scalar(255));
    outOfReach(reach & cv::Rect(0, 0, subject.cols, subject.rows)) = 0;
    cv::Mat labels;
    const int n = cv::connectedComponents(candidates, labels, 8, CV_32S);
    if (n <= 1) return subject;
    cv::Mat lab, grey;
    cv::cvtColor(small, lab, cv::COLOR_BGR2Lab);
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat gradient = gradientOf(grey);
    const double typical = std::max(1.0, cv::mean(gradient)[0]);
    const cv::Mat grown = subject | candidates;
    cv::Mat completed = subject.clone();
    // A part must not give the subject a long straight side the photo does not show (a strip of
    // shelf under a pot).
    const double straight = unexplainedStraightEdge(grey, subject);
    const cv::Rect subjectBox = cv::boundingRect(subject);
    cv::Mat runsOn = cv::Mat::zeros(subject.size(), CV_8U);
    for (int i = 1; i < n; ++i) {
        const cv::Mat part = labels == i;
        // What runs on past the subject's reach or is wider than the subject (a shelf board, a rug)
        // is no part of it as a whole.
        if (cv::countNonZero(part & outOfReach) > 0 || cv::boundingRect(part).width > subjectBox.width) {
            runsOn |= part;
            continue;
        }
        if (isPartOfSubject(lab, gradient, typical, part, subject, grown) &&
            unexplainedStraightEdge(grey, completed | part) <= straight)
            completed |= part;
    }
    // But a part may stand on that ground (a pot on a shelf board or a rug): what of it lies in
    // the subject's reach and within its width is cut again, the ground's colours learnt from where
    // it runs on beyond, the subject's from the subject. What the cut keeps there is a part when it
    // hangs below the subject, like a pot or legs (things beside it, such as a cloth's squares
    // along a fruit's side, do not), and passes the tests of every part.
    cv::Mat within = cv::Mat::zeros(subject.size(), CV_8U);
    within(cv::Rect(subjectBox.x, 0, subjectBox.width, subject.rows) & reach) = 255;
    const cv::Mat maybe = runsOn & within;
    if (cv::countNonZero(maybe) >= kMinSeedPixels) {
        cv::Mat seeds(small.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
        seeds.setTo(cv::GC_BGD, runsOn & ~within);
        seeds.setTo(cv::GC_PR_FGD, maybe);
        seeds.setTo(cv::GC_FGD, completed);
        cv::Mat parts;
        const int m = cv::connectedComponents(grabCutSubject(small, seeds, kPartCutIterations) & maybe, parts,
                                              8, CV_32S);
        const int hangsBelow = subjectBox.br().y + static_cast<int>(kPartHang * subjectBox.height);
        for (int i = 1; i < m; ++i) {
            const cv::Mat part = parts == i;
            if (cv::boundingRect(part).br().y >= hangsBelow &&
                isPartOfSubject(lab, gradient, typical, part, subject, grown) &&
                unexplainedStraightEdge(grey, completed | part) <= straight)
                completed |= part;
        }
    }
    if (cv::countNonZero(completed) > kPartGrowth * cv::countNonZero(subject)) return subject;
    return completed;
}

// The coarse subject (0/255) cut again in a band around its outline on a copy of `work` whose
// longer side is `options.bandSide`, finer than the coarse copy: an outline decided on the coarse
// copy is a coarse pixel off and cuts through what is only a few of those pixels wide (a car's
// mirror, a wheel arch, a blurred rim). Inside the band's inner side stays subject and beyond its
// outer side stays ground; GrabCut, its colours learnt from both, settles the band. A subject too
// thin to have an inside (a rocket at the coarse size) keeps its coarse outline, and so does one
// the cut would take more than half of. Returns the
// subject at the working copy's size (0/255).
cv::Mat recutBand(const cv::Mat& work, const cv::Mat& coarse, const SalientObjectOptions& options) {
    cv::Mat fine = work;
    const int longest = std::max(work.cols, work.rows);
    if (longest > options.bandSide) {
        const double f = static_cast<double>(options.bandSide) / longest;
        cv::resize(work, fine, cv::Size(), f, f, cv::INTER_AREA);
    }
    const auto atWorkSize = [&](cv::Mat subject) {
        if (subject.size() != work.size()) cv::resize(subject, subject, work.size(), 0, 0, cv::INTER_LINEAR);
        return cv::Mat(subject >= 128);
    };
    cv::Mat up;
    cv::resize(coarse, up, fine.size(), 0, 0, cv::INTER_LINEAR);
    up = up >= 128;
    const int band =
        std::max(2, static_cast<int>(std::lround(options.bandShare * std::max(fine.cols, fine.rows))));
    const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * band + 1, 2 * band + 1));
    cv::Mat inner, outer;
    cv::erode(up, inner, disc, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    // Outward the band reaches half as far: the cut may add what a coarse pixel or two missed, but
    // not a thing standing right behind the subject whose colours the band already holds.
    const int out = std::max(1, band / 2);
    cv::dilate(up, outer, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * out + 1, 2 * out + 1)));
    cv::Mat seeds(fine.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    seeds.setTo(cv::GC_PR_BGD, outer);
    seeds.setTo(cv::GC_PR_FGD, up);
    seeds.setTo(cv::GC_FGD, inner);
    // Only the band and some ground around it matter: GrabCut runs on that part of the copy.
    cv::Rect box = cv::boundingRect(outer);
    box = clampRect(cv::Rect(box.x - band, box.y - band, box.width + 2 * band, box.height + 2 * band),
                    fine.size());
    if (box.empty() || cv::countNonZero(inner) < kMinSeedPixels) return atWorkSize(up);
    cv::Mat part = seeds(box).clone();
    if (cv::countNonZero(part == cv::GC_BGD) < kMinSeedPixels) return atWorkSize(up);
    FixedRandomState pinned;
    cv::Mat bgdModel, fgdModel;
    cv::grabCut(fine(box), part, cv::Rect(), bgdModel, fgdModel, options.bandIterations,
                cv::GC_INIT_WITH_MASK);
    cv::Mat cut = cv::Mat::zeros(fine.size(), CV_8U);
    subjectOf(part).copyTo(cut(box));
    if (2 * cv::countNonZero(cut) < cv::countNonZero(up)) return atWorkSize(up);
    return atWorkSize(cut);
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

// Per pixel of `work` (BGR), the sharpest edge within reach (see kFocusReach; CV_8U, 255 for a
// sharpness of 1) and whether there is one to judge by (0/255). Worked in 8 bits: the step then
// costs well under a millisecond on the working copy.
void sharpestEdges(const cv::Mat& work, cv::Mat& sharpest, cv::Mat& judged) {
    cv::Mat grey, gx, gy;
    cv::cvtColor(work, grey, cv::COLOR_BGR2GRAY);
    cv::Sobel(grey, gx, CV_16S, 1, 0);
    cv::Sobel(grey, gy, CV_16S, 0, 1);
    const int reach =
        std::max(2, static_cast<int>(std::lround(kFocusReach * std::max(work.cols, work.rows))));
    const cv::Mat window = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1));
    cv::Mat brightest, darkest;
    cv::dilate(grey, brightest, window);
    cv::erode(grey, darkest, window);
    const cv::Mat range = brightest - darkest;
    cv::Mat ratio(grey.size(), CV_8U);
    for (int y = 0; y < grey.rows; ++y) {
        const short* dx = gx.ptr<short>(y);
        const short* dy = gy.ptr<short>(y);
        const uchar* r = range.ptr<uchar>(y);
        uchar* o = ratio.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x) {
            if (r[x] < kFocusContrast) {
                o[x] = 0;
                continue;
            }
            // The Sobel kernel reads a step of height h as 4h: scaled so that it reads h/2 per pixel.
            const float gradient = std::hypot(static_cast<float>(dx[x]), static_cast<float>(dy[x])) / 8;
            o[x] = cv::saturate_cast<uchar>(255 * gradient / r[x]);
        }
    }
    cv::dilate(ratio, sharpest, window);
    cv::dilate(range >= kFocusContrast, judged, window);
}

// Between: textured, neither plainly sharp nor plainly out of focus.
enum class Focus : char { Unknown, Sharp, Between, Blurred };

// How in focus each superpixel of `sp` (on a copy smaller than `work` or as large) is, and whether
// the photo shows a shallow focus at all (see kShallowShare); empty when it does not. `own` gets
// the focus each superpixel shows by its own edges (Unknown for a smooth one).
std::vector<Focus> focusOf(const Superpixels& sp, const cv::Mat& sharpest, const cv::Mat& judged,
                           std::vector<Focus>& own) {
    const int n = sp.count;
    cv::Mat labels;
    cv::resize(sp.labels, labels, sharpest.size(), 0, 0, cv::INTER_NEAREST);
    std::vector<std::vector<uchar>> values(n);
    std::vector<int> area(n, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* s = sharpest.ptr<uchar>(y);
        const uchar* j = judged.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x) {
            ++area[l[x]];
            if (j[x]) values[l[x]].push_back(s[x]);
        }
    }
    std::vector<Focus> focus(n, Focus::Unknown);
    double sharpArea = 0, blurredArea = 0;
    for (int k = 0; k < n; ++k) {
        auto& v = values[k];
        if (v.size() < kFocusEvidence * area[k] || v.empty()) continue;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        const double median = v[v.size() / 2] / 255.0;
        focus[k] = median >= kSharpEdge     ? Focus::Sharp
                   : median <= kBlurredEdge ? Focus::Blurred
                                            : Focus::Between;
        if (focus[k] == Focus::Sharp) sharpArea += area[k];
        if (focus[k] == Focus::Blurred) blurredArea += area[k];
    }
    own = focus;
    const double total = static_cast<double>(labels.total());
    if (sharpArea < kShallowShare * total || blurredArea < kShallowShare * total) return {};
    // A smooth superpixel takes the focus of the judged one nearest it in colour over the
    // superpixel graph.
    std::vector<double> distance(n, std::numeric_limits<double>::infinity());
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int k = 0; k < n; ++k)
        if (focus[k] != Focus::Unknown) distance[k] = 0, queue.push({0.0, k});
    while (!queue.empty()) {
        auto [d, k] = queue.top();
        queue.pop();
        if (d > distance[k]) continue;
        for (int j : sp.neighbours[k]) {
            const double nd = d + cv::norm(sp.colour[k] - sp.colour[j]);
            if (nd < distance[j]) {
                distance[j] = nd;
                focus[j] = focus[k];
                queue.push({nd, j});
            }
        }
    }
    return focus;
}

// Opens then closes away single-pixel spurs and notches of a subject's outline (0/255).
void smoothOutline(cv::Mat& subject) {
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    cv::morphologyEx(subject, subject, cv::MORPH_OPEN, kernel);
    cv::morphologyEx(subject, subject, cv::MORPH_CLOSE, kernel);
}

// A subject's weight (0..255, subject high) as the mask asked for: in `polarity`, at `outputWidth` ×
// `outputHeight`. `subject` is inverted in place for a subject-dark mask.
GreyMask maskOf(cv::Mat& subject, MaskPolarity polarity, int outputWidth, int outputHeight) {
    if (polarity == MaskPolarity::SubjectDark) cv::bitwise_not(subject, subject);
    return ImageBridge::toMask(subject, polarity).resized(outputWidth, outputHeight);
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

// The rules' subject `rules` (0/255) less the ground in it that the cut `cut` (0/255, same size)
// leaves out and that runs out to the edge of `box` (within `slack` of it either way): the perch a
// bird stands on, a strip of the leaf behind a butterfly. What the cut leaves out inside the box
// stays: its colour models miss thin parts of the subject (a bird's legs and tail) that the rules
// keep.
cv::Mat trimToBox(const cv::Mat& rules, const cv::Mat& cut, const cv::Rect& box, int slack) {
    cv::Mat edge = cv::Mat::zeros(rules.size(), CV_8U);
    edge(clampRect(cv::Rect(box.x - slack, box.y - slack, box.width + 2 * slack, box.height + 2 * slack),
                   rules.size())) = 255;
    edge(clampRect(cv::Rect(box.x + slack, box.y + slack, box.width - 2 * slack, box.height - 2 * slack),
                   rules.size())) = 0;
    cv::Mat labels;
    const int n = cv::connectedComponents(rules & ~cut, labels, 8, CV_32S);
    return rules & ~regionsOf(labels, regionsMeeting(labels, n, edge));
}

// The map of superpixel scores `perSuperpixel` over the coarse copy (CV_32F, 0..1).
cv::Mat saliencyImage(const Superpixels& sp, const std::vector<double>& perSuperpixel) {
    cv::Mat saliency(sp.labels.size(), CV_32F);
    for (int y = 0; y < saliency.rows; ++y) {
        const int* l = sp.labels.ptr<int>(y);
        float* s = saliency.ptr<float>(y);
        for (int x = 0; x < saliency.cols; ++x)
            s[x] = static_cast<float>(perSuperpixel[l[x]]);
    }
    return saliency;
}

// The cascade also sees faces in checks, sweets and shelves: a face it found itself counts only
// where the map (`saliency`, coarse copy) sees something salient.
bool salientFace(const cv::Mat& saliency, const cv::Rect& face) {
    const cv::Rect inside = clampRect(face, saliency.size());
    return !inside.empty() && cv::mean(saliency(inside))[0] >= kFaceSaliency;
}

// A mask as 0..255 subject weight whatever its polarity (a copy where it must be inverted).
cv::Mat subjectWeight(const GreyMask& mask) {
    const cv::Mat view = ImageBridge::matView(mask);
    if (mask.polarity() != MaskPolarity::SubjectDark) return view;
    cv::Mat inverted;
    cv::bitwise_not(view, inverted);
    return inverted;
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
                        cv::Mat lab;
                        small.convertTo(lab, CV_32F, 1.0 / 255.0);
                        cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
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
                cv::Mat lab, before = subject.clone();
                cv::cvtColor(small, lab, cv::COLOR_BGR2Lab);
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
        // The network read a small copy of the photo stretched to a square: its map is soft and a
        // few photo pixels off along the subject's outline. Its sure parts seed a cut that puts the
        // outline where the photo's colours change.
        cv::Mat weight;
        cv::resize(subjectWeight(map), weight, work.size(), 0, 0, cv::INTER_LINEAR);
        cv::Mat subject = weight >= 128;
        cv::Mat sureSubject = weight >= kMapSure, sureGround = weight <= kMapGround;
        cv::erode(sureSubject, sureSubject, cv::Mat(), cv::Point(-1, -1), kMapInset);
        cv::erode(sureGround, sureGround, cv::Mat(), cv::Point(-1, -1), kMapInset);
        if (cv::countNonZero(sureSubject) >= kMinSeedPixels &&
            cv::countNonZero(sureGround) >= kMinSeedPixels) {
            cv::Mat seeds(work.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
            seeds.setTo(cv::GC_PR_FGD, subject);
            seeds.setTo(cv::GC_FGD, sureSubject);
            seeds.setTo(cv::GC_BGD, sureGround);
            subject = grabCutSubject(work, seeds, kMapIterations);
        }
        smoothOutline(subject);
        subject = refineSubject(work, subject);
        return maskOf(subject, polarity, outputWidth, outputHeight);
    } catch (const cv::Exception& e) {
        log::warning(std::string("SalientObjectDetector: fitting the network's map failed: ") + e.what());
        return std::nullopt;
    }
}

} // namespace platform::ml
