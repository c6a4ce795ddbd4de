#pragma once
// The salient-object rules' judgement of a cut subject: how sure it is one subject, the ground
// standing behind it that joined it, and the parts of it the saliency map scored low.

#include "platform/ml/opencv/SalientSaliency.h"

#include <opencv2/core.hpp>

#include <vector>

namespace platform::ml::salient {

// The gradient magnitude of `grey` (CV_32F, Sobel).
cv::Mat gradientOf(const cv::Mat& grey);

// The longest straight row or column of the outline of `subject` (0/255) that the photo (`grey`)
// shows no edge along, as a share of the photo's side along it. The photo's own border is no
// outline. Rows one pixel apart count as one (a soft edge rounds to either).
double unexplainedStraightEdge(const cv::Mat& grey, const cv::Mat& subject);

// How sure the region `subject` (0/255, non-empty) is one subject: 0..1.
double confidenceOf(const cv::Mat& bgr, const cv::Mat& saliency, const cv::Mat& subject);

// Things standing behind a subject (books on a shelf, boxes on a counter) can be as salient as the
// subject and join it. Their shape gives them away: a part of the region of one colour (`lab`,
// 8-bit) that a long straight row or column of the region's outline bounds, that all but fills
// its bounding box, and that stands above the rest of the region. A subject's own straight sides
// do not qualify: a bottle's or a truck's body is most of the region, legs and pots stand below
// the rest, and a sliver along a soft edge is too small. The parts found are cleared from `subject`;
// returns whether any was.
bool removeStraightGround(const cv::Mat& lab, cv::Mat& subject);

// The subject cut again inside `region` (0/255) with its colours learnt from where the map scores
// at least `core`; empty when that is too little to learn from.
cv::Mat cutFromCore(const cv::Mat& small, const cv::Mat& saliency, const cv::Mat& region, float core,
                    int iterations);

// Whether `kept`, cut from `region`, leaves out a thing standing behind the subject: what it
// drops is a minority of the region, lies above what it keeps and reaches past its side.
bool dropsWhatStandsBehind(const cv::Mat& region, const cv::Mat& kept);

// Whether `finer` (0/255) keeps all but a sliver of `coarse` (0/255, non-empty) and adds a
// part of some size that hangs below it.
bool addsPartBelow(const cv::Mat& coarse, const cv::Mat& finer);

// `subject` (0/255, non-empty) with the parts the map scored low that belong to it.
cv::Mat completeSubject(const cv::Mat& small, const Superpixels& sp, const std::vector<double>& saliency,
                        const std::vector<double>& background, const cv::Mat& subject);

// The cascade also sees faces in checks, sweets and shelves: a face it found itself counts only
// where the map (`saliency`, coarse copy) sees something salient.
bool salientFace(const cv::Mat& saliency, const cv::Rect& face);

} // namespace platform::ml::salient
