#pragma once
// Conversions between our images and OpenCV matrices. Everything handed to OpenCV is upright:
// the image's orientation is applied, so masks and face rectangles are in the coordinates of the
// photo as displayed (pixel units, not points).

#include "platform/graphics/Image.h"
#include "platform/ml/GreyMask.h"

#include <opencv2/core.hpp>

namespace platform::ml {

class ImageBridge {
public:
    // Pixel size of the image once its orientation is applied (width and height swapped when sideways).
    static cv::Size uprightSize(const graphics::Image& image);

    // An upright 8-bit BGR copy, unpremultiplied. When `maxSide` > 0 and the image is larger, it
    // is downscaled (area averaging, aspect kept) so that its longer side is `maxSide`; scaling
    // happens before the copy is rotated, so a large photo is never copied at full size.
    static cv::Mat uprightBgr(const graphics::Image& image, int maxSide = 0);

    // As above, but scaled to exactly `size` (aspect not kept), for fixed-size model inputs.
    static cv::Mat uprightBgrStretched(const graphics::Image& image, cv::Size size);

    // The upright pixels inside `region` (upright pixel coordinates, clipped to the image) as 8-bit
    // BGR scaled to `size`: only that part of the stored pixels is read, so a small part of a large
    // photo costs what its copy costs. Empty when the region misses the image.
    static cv::Mat uprightBgrRegion(const graphics::Image& image, cv::Rect region, cv::Size size);

    // The whole upright image at its own size as 8-bit grey (luma of the stored colour, which for
    // transparent pixels is the colour over black).
    static cv::Mat uprightGrey(const graphics::Image& image);

    // Applies an orientation to a matrix in place of the stored-pixel layout.
    static cv::Mat applyOrientation(const cv::Mat& stored, graphics::Orientation orientation);

    // CV_8UC1 view / copy of a mask, and back.
    static cv::Mat matView(const GreyMask& mask); // shares the mask's bytes; keep the mask alive
    static GreyMask toMask(const cv::Mat& grey, MaskPolarity polarity); // CV_8UC1 only; empty otherwise
};

} // namespace platform::ml
