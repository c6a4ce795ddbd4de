#include "platform/ml/GreyMask.h"
#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/OpenCvParts.h"

#include <opencv2/imgproc.hpp>

namespace platform::ml {

GreyMask opencv::resizeMask(const GreyMask& mask, int width, int height) {
    GreyMask out(width, height, std::uint8_t{0}, mask.polarity());
    cv::Mat dst = ImageBridge::matView(out); // resize writes straight into the new mask's bytes
    cv::resize(ImageBridge::matView(mask), dst, dst.size(), 0, 0, cv::INTER_LINEAR);
    return out;
}

GreyMask opencv::maskFromImage(const graphics::Image& image, MaskPolarity polarity) {
    // Premultiplied colour is the colour over black, which is what a mask read from an image means.
    cv::Mat stored(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<std::uint8_t*>(image.data()),
                   static_cast<std::size_t>(image.stride()));
    cv::Mat grey;
    cv::cvtColor(stored, grey, cv::COLOR_BGRA2GRAY);
    return ImageBridge::toMask(ImageBridge::applyOrientation(grey, image.orientation()), polarity);
}

} // namespace platform::ml
