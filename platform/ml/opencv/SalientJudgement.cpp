#include "platform/ml/opencv/SalientJudgement.h"

#include "platform/foundation/Log.h"
#include "platform/ml/opencv/LabColour.h"
#include "platform/ml/opencv/SalientCut.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform::ml::salient {

namespace log = platform::foundation::log;

namespace {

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
// lies `kGroundAbove` of the photo's height above the rest's.
constexpr double kGroundRun = 0.06;
constexpr int kGroundColourTolerance = 10;
constexpr double kGroundMinSide = 0.03;
constexpr double kGroundMinShare = 0.015;
constexpr double kGroundMaxShare = 0.3;
constexpr double kGroundFill = 0.55;
constexpr double kGroundAbove = 0.05;
// Things of other colours standing behind the subject (a sofa and its cushions behind a dog):
// cut again from the surest part of the map; the cut is taken when what it drops
// is `kBehindMinShare` to `kBehindMaxShare` of the region, lies `kBehindAbove` of the kept
// subject's height above it and reaches `kBehindBeyond` of its width past one of its sides.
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
// Where the map is unsure of the first subject, the finer decision is taken when it keeps this
// share of the first and adds at least this share of its area, lying mostly below it (the added
// part's centre this far down the first subject's height, or further).
constexpr double kFinerKept = 0.95;
constexpr double kFinerAdded = 0.2;
constexpr double kFinerAddedDown = 0.9;
// A face the detector finds itself seeds the subject only where the saliency map averages this.
constexpr double kFaceSaliency = 0.3;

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

} // namespace

cv::Mat gradientOf(const cv::Mat& grey) {
    cv::Mat gx, gy, magnitude;
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, magnitude);
    return magnitude;
}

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
    const cv::Mat lab = opencv::labBytes(bgr);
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

cv::Mat completeSubject(const cv::Mat& small, const Superpixels& sp, const std::vector<double>& saliency,
                        const std::vector<double>& background, const cv::Mat& subject) {
    cv::Rect reach;
    const cv::Mat candidates = candidateParts(sp, saliency, background, subject, reach);
    cv::Mat outOfReach(subject.size(), CV_8U, cv::Scalar(255));
    outOfReach(reach & cv::Rect(0, 0, subject.cols, subject.rows)) = 0;
    cv::Mat labels;
    const int n = cv::connectedComponents(candidates, labels, 8, CV_32S);
    if (n <= 1) return subject;
    const cv::Mat lab = opencv::labBytes(small);
    cv::Mat grey;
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

bool salientFace(const cv::Mat& saliency, const cv::Rect& face) {
    const cv::Rect inside = clampRect(face, saliency.size());
    return !inside.empty() && cv::mean(saliency(inside))[0] >= kFaceSaliency;
}

} // namespace platform::ml::salient
