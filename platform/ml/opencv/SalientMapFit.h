#pragma once
// A segmentation network's map fitted to the photo.

#include <opencv2/core.hpp>

namespace platform::ml::salient {

// How closely `fitMap` settles the outline. A map the network is decisive about is sure of most of its
// subject and needs one round from a quick start of the colour models; a recut inside an unsure map's
// region starts from the rules' subject and needs a second round from the full start (a leaf among
// leaves).
enum class MapFit { Decisive, Recut };

// The subject (0..255, refined to the photo's edges) of the network's map `weight` (0..255 subject
// weight, at the working copy's size) on the working copy `work` (BGR).
cv::Mat fitMap(const cv::Mat& work, const cv::Mat& weight, MapFit fit);

// The region (0/255, at the map's size) where a network's map `weight` (0..255 subject weight) places
// the subject though it is unsure of it as a whole: what it does not call ground and that meets what
// it is sure of, hull and all, grown by half its extent (the map may be sure of one end of the subject
// only). Empty when the map is sure of no part.
cv::Mat mapRegion(const cv::Mat& weight);

// The subject `rules` (0..255 subject weight, at the working copy's size) cut again inside `region`
// (0/255, same size) on the working copy `work` (BGR): the map's sure part (`weight`, same size) is
// sure subject, `rules` inside the region probable subject, the rest of the region probable ground,
// everything outside it ground. Refined to the photo's edges as `fitMap` does.
cv::Mat recutInRegion(const cv::Mat& work, const cv::Mat& rules, const cv::Mat& region,
                      const cv::Mat& weight);

} // namespace platform::ml::salient
