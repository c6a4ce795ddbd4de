#include "platform/ml/opencv/SalientSaliency.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

namespace platform::ml::salient {

namespace {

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
// Shallow focus: a subject sharp before ground that is out of focus. An edge's sharpness is its
// steepest gradient over the brightness range around it (window radius `kFocusReach` of the working
// copy's longer side): about 1/2 for a step, 0.4/σ for one blurred by σ pixels, however dense the
// texture. Only windows spanning at least `kFocusContrast` grey levels tell (JPEG noise and flat
// sky tell nothing). A superpixel with such windows over `kFocusEvidence` of it is sharp at a median
// of at least `kSharpEdge`, out of focus at most `kBlurredEdge`; a smooth one is in focus as the
// textured area nearest it in colour is. A photo shows a shallow focus when both sharp and
// out-of-focus textured areas cover `kShallowShare` of it.
constexpr double kFocusReach = 0.015;
constexpr double kFocusContrast = 40.0;
constexpr double kFocusEvidence = 0.5;
constexpr double kSharpEdge = 0.3;
constexpr double kBlurredEdge = 0.15;
constexpr double kShallowShare = 0.15;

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

} // namespace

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

} // namespace platform::ml::salient
