#include "platform/ml/opencv/SalientCut.h"

#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/SalientGrabCut.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::ml::salient {

namespace {

// Seeds from the saliency map: at or above `kSureSubject` sure subject, at or above
// `kProbableSubject` probably subject, below `kSureBackground` sure background.
constexpr float kSureSubject = 0.7f;
constexpr float kProbableSubject = 0.5f;
constexpr float kSureBackground = 0.2f;
// A separate region at least this many times smaller than the largest is no part of the subject.
constexpr int kPartOfSubject = 10;
// Edge refinement on the working copy: the guided filter's radius (fraction of the longer side)
// and regularisation (8-bit units squared), and how much steeper the edge ramp is made.
constexpr double kRefineRadius = 0.012;
constexpr double kRefineEps = 400.0;
constexpr double kRefineSteepness = 2.0;

cv::Mat windowMean(const cv::Mat& m, int radius) {
    cv::Mat out;
    cv::boxFilter(m, out, CV_32F, cv::Size(2 * radius + 1, 2 * radius + 1), cv::Point(-1, -1), true,
                  cv::BORDER_REFLECT);
    return out;
}

// Edge-preserving smoothing of a one-channel 8-bit `src` guided by the guide's photo (the colour
// guided filter: per window, `src` as a linear function of the guide's three channels). `eps` is in
// 8-bit units squared. The result is 8-bit. Written here rather than taken from OpenCV's extra
// modules: that library pulls in a hundred more shared libraries (image formats the app never reads
// through it), and loading them slowed every launch.
cv::Mat colourGuidedFilter(const RefineGuide& guide, const cv::Mat& src, double eps) {
    const int radius = guide.radius;
    const cv::Mat(&I)[3] = guide.channels;
    const cv::Mat(&mI)[3] = guide.means;
    const cv::Mat(&var)[6] = guide.covariances;
    cv::Mat p;
    src.convertTo(p, CV_32F);
    cv::Mat mp = windowMean(p, radius), covIp[3];
    for (int c = 0; c < 3; ++c)
        covIp[c] = windowMean(I[c].mul(p), radius) - mI[c].mul(mp);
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
    cv::Mat q = windowMean(b, radius);
    for (int c = 0; c < 3; ++c)
        q += windowMean(a[c], radius).mul(I[c]);
    cv::Mat out;
    q.convertTo(out, CV_8U);
    return out;
}

} // namespace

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

cv::Mat grabCutSubject(const cv::Mat& small, const cv::Mat& seeds, int iterations, int sampleStep) {
    FixedRandomState pinned;
    cv::Mat labels = seeds.clone();
    grabCut(small, labels, iterations, sampleStep);
    return subjectOf(labels);
}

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
    grabCut(fine(box), part, options.bandIterations);
    cv::Mat cut = cv::Mat::zeros(fine.size(), CV_8U);
    subjectOf(part).copyTo(cut(box));
    if (2 * cv::countNonZero(cut) < cv::countNonZero(up)) return atWorkSize(up);
    return atWorkSize(cut);
}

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

RefineGuide::RefineGuide(const cv::Mat& work)
    : size(work.size()),
      radius(std::max(2, static_cast<int>(std::lround(kRefineRadius * std::max(work.cols, work.rows))))) {
    cv::Mat g32;
    work.convertTo(g32, CV_32F);
    cv::split(g32, channels);
    for (int c = 0; c < 3; ++c)
        means[c] = windowMean(channels[c], radius);
    const int pairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    for (int k = 0; k < 6; ++k)
        covariances[k] = windowMean(channels[pairs[k][0]].mul(channels[pairs[k][1]]), radius) -
                         means[pairs[k][0]].mul(means[pairs[k][1]]);
}

cv::Mat refineSubject(const cv::Mat& work, const cv::Mat& coarse) {
    return refineSubject(RefineGuide(work), coarse);
}

cv::Mat refineSubject(const RefineGuide& guide, const cv::Mat& coarse) {
    cv::Mat up;
    cv::resize(coarse, up, guide.size, 0, 0, cv::INTER_LINEAR);
    cv::Mat refined = colourGuidedFilter(guide, up, kRefineEps);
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

cv::Mat subjectWeight(const GreyMask& mask) {
    const cv::Mat view = ImageBridge::matView(mask);
    if (mask.polarity() != MaskPolarity::SubjectDark) return view;
    cv::Mat inverted;
    cv::bitwise_not(view, inverted);
    return inverted;
}

} // namespace platform::ml::salient
