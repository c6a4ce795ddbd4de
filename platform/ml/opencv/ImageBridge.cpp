#include "platform/ml/opencv/ImageBridge.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace platform::ml {

using graphics::Orientation;

namespace {

// The stored pixels as a 4-channel matrix, without a copy. OpenCV only reads it.
cv::Mat storedView(const graphics::Image& image) {
    return cv::Mat(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<std::uint8_t*>(image.data()),
                   static_cast<std::size_t>(image.stride()));
}

bool isOpaque(const cv::Mat& bgra) {
    cv::Mat alpha;
    cv::extractChannel(bgra, alpha, 3);
    double minAlpha = 0;
    cv::minMaxLoc(alpha, &minAlpha);
    return minAlpha >= 255.0;
}

// BGRA premultiplied (any size) → BGR straight colour.
cv::Mat toBgr(const cv::Mat& bgra) {
    cv::Mat bgr;
    if (isOpaque(bgra)) {
        cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    } else {
        // Only the alpha position matters to the unpremultiply conversion, so BGRA works as RGBA.
        cv::Mat straight;
        cv::cvtColor(bgra, straight, cv::COLOR_mRGBA2RGBA);
        cv::cvtColor(straight, bgr, cv::COLOR_BGRA2BGR);
    }
    return bgr;
}

// Shrinks by area averaging. OpenCV's area resize is fast (vectorised) only for an exact
// halving; other whole-number factors run a slow general loop (a 6 x 6 reduction of a
// 2048-px photo costs ten times two halvings). So a large reduction first halves while the
// result stays at least the target size (an odd last row or column is dropped, one pixel
// at most per halving), then finishes with a small area step.
void shrink(const cv::Mat& src, cv::Mat& dst, cv::Size target) {
    cv::Mat current = src;
    while (current.cols / 2 >= target.width && current.rows / 2 >= target.height) {
        cv::Mat half;
        cv::Rect even(0, 0, current.cols / 2 * 2, current.rows / 2 * 2);
        cv::resize(current(even), half, cv::Size(even.width / 2, even.height / 2), 0, 0, cv::INTER_AREA);
        current = half;
    }
    if (current.size() == target) {
        dst = current.data == src.data ? current.clone() : current;
        return;
    }
    cv::resize(current, dst, target, 0, 0, cv::INTER_AREA);
}

// Stored-layout size that becomes `upright` once the orientation is applied.
cv::Size storedSizeFor(cv::Size upright, const graphics::Image& image) {
    return image.isSideways() ? cv::Size(upright.height, upright.width) : upright;
}

// Where upright pixel (x, y) of an image `upright` in size is stored, for each orientation
// (the inverse of `applyOrientation`).
cv::Point storedPointOf(cv::Point p, cv::Size upright, Orientation orientation) {
    const int w = upright.width, h = upright.height;
    switch (orientation) {
    case Orientation::Up:
        return p;
    case Orientation::Down:
        return {w - 1 - p.x, h - 1 - p.y};
    case Orientation::Left: // stored h x w, turned counter-clockwise
        return {h - 1 - p.y, p.x};
    case Orientation::Right:
        return {p.y, w - 1 - p.x};
    case Orientation::UpMirrored:
        return {w - 1 - p.x, p.y};
    case Orientation::DownMirrored:
        return {p.x, h - 1 - p.y};
    case Orientation::LeftMirrored:
        return {p.y, p.x};
    case Orientation::RightMirrored:
        return {h - 1 - p.y, w - 1 - p.x};
    }
    return p;
}

} // namespace

cv::Size ImageBridge::uprightSize(const graphics::Image& image) {
    return cv::Size(image.uprightPixelWidth(), image.uprightPixelHeight());
}

cv::Mat ImageBridge::applyOrientation(const cv::Mat& stored, Orientation orientation) {
    cv::Mat out;
    switch (orientation) {
    case Orientation::Up:
        return stored;
    case Orientation::Down:
        cv::rotate(stored, out, cv::ROTATE_180);
        break;
    case Orientation::Left:
        cv::rotate(stored, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    case Orientation::Right:
        cv::rotate(stored, out, cv::ROTATE_90_CLOCKWISE);
        break;
    case Orientation::UpMirrored:
        cv::flip(stored, out, 1);
        break;
    case Orientation::DownMirrored:
        cv::flip(stored, out, 0);
        break;
    case Orientation::LeftMirrored:
        cv::transpose(stored, out);
        break;
    case Orientation::RightMirrored: {
        cv::Mat t;
        cv::transpose(stored, t);
        cv::flip(t, out, -1);
        break;
    }
    }
    return out;
}

cv::Mat ImageBridge::uprightBgr(const graphics::Image& image, int maxSide) {
    cv::Mat stored = storedView(image);
    cv::Size upright = uprightSize(image);
    int longest = std::max(upright.width, upright.height);
    if (maxSide > 0 && longest > maxSide) {
        double f = static_cast<double>(maxSide) / longest;
        cv::Size target(std::max(1, static_cast<int>(std::lround(upright.width * f))),
                        std::max(1, static_cast<int>(std::lround(upright.height * f))));
        return uprightBgrStretched(image, target);
    }
    cv::Mat bgr = toBgr(stored);
    return applyOrientation(bgr, image.orientation());
}

cv::Mat ImageBridge::uprightBgrStretched(const graphics::Image& image, cv::Size size) {
    cv::Mat stored = storedView(image);
    cv::Size storedTarget = storedSizeFor(size, image);
    cv::Mat small;
    if (storedTarget == stored.size()) {
        small = stored;
    } else {
        bool shrinking = storedTarget.width <= stored.cols && storedTarget.height <= stored.rows;
        // Averaging premultiplied colour is the correct way to shrink; unpremultiply afterwards.
        if (shrinking)
            shrink(stored, small, storedTarget);
        else
            cv::resize(stored, small, storedTarget, 0, 0, cv::INTER_LINEAR);
    }
    return applyOrientation(toBgr(small), image.orientation());
}

cv::Mat ImageBridge::uprightBgrRegion(const graphics::Image& image, cv::Rect region, cv::Size size) {
    const cv::Size upright = uprightSize(image);
    region &= cv::Rect(0, 0, upright.width, upright.height);
    if (region.empty() || size.width <= 0 || size.height <= 0) return {};
    const cv::Point a = storedPointOf(region.tl(), upright, image.orientation());
    const cv::Point b = storedPointOf(region.br() - cv::Point(1, 1), upright, image.orientation());
    const cv::Rect storedRegion(cv::Point(std::min(a.x, b.x), std::min(a.y, b.y)),
                                cv::Point(std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1));
    const cv::Mat part = storedView(image)(storedRegion);
    const cv::Size storedTarget = storedSizeFor(size, image);
    cv::Mat scaled;
    if (storedTarget == part.size())
        scaled = part;
    else if (storedTarget.width <= part.cols && storedTarget.height <= part.rows)
        shrink(part, scaled, storedTarget);
    else
        cv::resize(part, scaled, storedTarget, 0, 0, cv::INTER_LINEAR);
    return applyOrientation(toBgr(scaled), image.orientation());
}

cv::Mat ImageBridge::uprightGrey(const graphics::Image& image) {
    cv::Mat grey;
    cv::cvtColor(storedView(image), grey, cv::COLOR_BGRA2GRAY);
    return applyOrientation(grey, image.orientation());
}

cv::Mat ImageBridge::matView(const GreyMask& mask) {
    if (mask.empty()) return {};
    return cv::Mat(mask.height(), mask.width(), CV_8UC1, const_cast<std::uint8_t*>(mask.data()));
}

GreyMask ImageBridge::toMask(const cv::Mat& grey, MaskPolarity polarity) {
    if (grey.empty() || grey.type() != CV_8UC1) return {};
    std::vector<std::uint8_t> px(static_cast<std::size_t>(grey.rows) * grey.cols);
    cv::Mat dst(grey.rows, grey.cols, CV_8UC1, px.data());
    grey.copyTo(dst);
    return GreyMask(grey.cols, grey.rows, std::move(px), polarity);
}

} // namespace platform::ml
