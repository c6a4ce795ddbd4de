#pragma once
// The salient-object rules' cut: GrabCut seeded from the saliency map, the regions it keeps, and
// the outline brought to the working copy along the photo's edges.

#include "platform/ml/GreyMask.h"
#include "platform/ml/SalientObjectDetector.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace platform::ml::salient {

// What the map scores at least this much is salient: it joins a region it touches, keeps a
// separate part of the subject and counts in the share the region must hold.
constexpr float kSalient = 0.6f;
constexpr int kMinSeedPixels = 16;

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

inline cv::Rect clampRect(const cv::Rect& r, const cv::Size& size) {
    return r & cv::Rect(0, 0, size.width, size.height);
}

// The initial labelling from the saliency map (CV_32F, 0..1): sure subject where it is high,
// probable subject where it is fair, sure background where it is low, probable background
// elsewhere; faces with the head around them (with `bodies`, the body below them too: faces the
// caller knows are people's) and the caller's sure subject (0/255, or empty) on top.
cv::Mat seedMask(const cv::Mat& saliency, const std::vector<cv::Rect>& faces, bool bodies,
                 const cv::Mat& sure);

// Which of the `n` regions numbered in `labels` (CV_32S, 0 for none) meet `mask` (non-zero) anywhere.
std::vector<char> regionsMeeting(const cv::Mat& labels, int n, const cv::Mat& mask);

// The regions of `labels` marked in `chosen`, as 0/255.
cv::Mat regionsOf(const cv::Mat& labels, const std::vector<char>& chosen);

// Keeps the largest region, any region holding a face and any region touching the sure subject
// (0/255, or empty); fills small holes.
cv::Mat keepMainRegion(const cv::Mat& subject, const std::vector<cv::Rect>& faces, const cv::Mat& sure,
                       const cv::Mat& saliency);

// The subject (0/255) of GrabCut's labels.
cv::Mat subjectOf(const cv::Mat& labels);

// GrabCut on `small` from `seeds` (GrabCut's labels), with the random state pinned: the subject (0/255).
// `sampleStep` as for `grabCut`.
cv::Mat grabCutSubject(const cv::Mat& small, const cv::Mat& seeds, int iterations, int sampleStep = 1);

// The coarse subject (0/255) cut again in a band around its outline on a copy of `work` whose
// longer side is `options.bandSide`, finer than the coarse copy: an outline decided on the coarse
// copy is a coarse pixel off and cuts through what is only a few of those pixels wide (a car's
// mirror, a wheel arch, a blurred rim). Inside the band's inner side stays subject and beyond its
// outer side stays ground; GrabCut, its colours learnt from both, settles the band. A subject too
// thin to have an inside (a rocket at the coarse size) keeps its coarse outline, and so does one
// the cut would take more than half of. Returns the
// subject at the working copy's size (0/255).
cv::Mat recutBand(const cv::Mat& work, const cv::Mat& coarse, const SalientObjectOptions& options);

// Brings a coarse subject to the working copy's size with its outline following the photo's
// edges: an edge-preserving (guided) filter of the upscaled mask, guided by the photo, then a
// steeper ramp so that the edge stays soft but narrow.
cv::Mat refineSubject(const cv::Mat& work, const cv::Mat& coarse);

// The photo's share of `refineSubject`, which needs nothing of the subject: the working copy's channels
// and their means and covariances over the filter's window. Worked out beside a cut, it leaves the
// refinement only the subject's share.
struct RefineGuide {
    explicit RefineGuide(const cv::Mat& work);
    cv::Size size;
    int radius;
    cv::Mat channels[3], means[3], covariances[6];
};
cv::Mat refineSubject(const RefineGuide& guide, const cv::Mat& coarse);

// Opens then closes away single-pixel spurs and notches of a subject's outline (0/255).
void smoothOutline(cv::Mat& subject);

// The rules' subject `rules` (0/255) less the ground in it that the cut `cut` (0/255, same size)
// leaves out and that runs out to the edge of `box` (within `slack` of it either way): the perch a
// bird stands on, a strip of the leaf behind a butterfly. What the cut leaves out inside the box
// stays: its colour models miss thin parts of the subject (a bird's legs and tail) that the rules
// keep.
cv::Mat trimToBox(const cv::Mat& rules, const cv::Mat& cut, const cv::Rect& box, int slack);

// A subject's weight (0..255, subject high) as the mask asked for: in `polarity`, at `outputWidth` ×
// `outputHeight`. `subject` is inverted in place for a subject-dark mask.
GreyMask maskOf(cv::Mat& subject, MaskPolarity polarity, int outputWidth, int outputHeight);

// A mask as 0..255 subject weight whatever its polarity (a copy where it must be inverted).
cv::Mat subjectWeight(const GreyMask& mask);

} // namespace platform::ml::salient
