#include "platform/ml/opencv/LabColour.h"

#include <array>
#include <cmath>

namespace platform::ml::opencv {

namespace {

// sRGB's primaries to XYZ, each row divided by the D65 white's component so that white maps to 1.
constexpr double kWhiteX = 0.950456, kWhiteZ = 1.088754;
constexpr double kToX[3] = {0.412453 / kWhiteX, 0.357580 / kWhiteX, 0.180423 / kWhiteX};
constexpr double kToY[3] = {0.212671, 0.715160, 0.072169};
constexpr double kToZ[3] = {0.019334 / kWhiteZ, 0.119193 / kWhiteZ, 0.950227 / kWhiteZ};
// Below (6/29)^3 Lab's cube root gives way to a line that meets it smoothly.
constexpr double kLinearBelow = 216.0 / 24389.0;

// The linear light of each 8-bit sRGB level.
const std::array<double, 256>& linearLevels() {
    static const std::array<double, 256> levels = [] {
        std::array<double, 256> l{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            l[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return l;
    }();
    return levels;
}

double labCurve(double t) {
    return t > kLinearBelow ? std::cbrt(t) : t * (841.0 / 108.0) + 16.0 / 116.0;
}

// Lab of one BGR pixel.
void lab(const cv::Vec3b& bgr, const std::array<double, 256>& linear, double& l, double& a, double& b) {
    const double red = linear[bgr[2]], green = linear[bgr[1]], blue = linear[bgr[0]];
    const double x = kToX[0] * red + kToX[1] * green + kToX[2] * blue;
    const double y = kToY[0] * red + kToY[1] * green + kToY[2] * blue;
    const double z = kToZ[0] * red + kToZ[1] * green + kToZ[2] * blue;
    const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
    l = y > kLinearBelow ? 116.0 * fy - 16.0 : y * (24389.0 / 27.0);
    a = 500.0 * (fx - fy);
    b = 200.0 * (fy - fz);
}

// `bgr` (CV_8UC3) as a matrix of `Pixel`s (of `type`), each the Lab of its pixel as `encode` writes it.
template <typename Pixel, typename Encode> cv::Mat labImage(const cv::Mat& bgr, int type, Encode encode) {
    CV_Assert(bgr.type() == CV_8UC3);
    const auto& linear = linearLevels();
    cv::Mat out(bgr.size(), type);
    for (int y = 0; y < bgr.rows; ++y) {
        const cv::Vec3b* in = bgr.ptr<cv::Vec3b>(y);
        Pixel* o = out.ptr<Pixel>(y);
        for (int x = 0; x < bgr.cols; ++x) {
            double l, a, b;
            lab(in[x], linear, l, a, b);
            o[x] = encode(l, a, b);
        }
    }
    return out;
}

} // namespace

cv::Mat labFloats(const cv::Mat& bgr) {
    return labImage<cv::Vec3f>(bgr, CV_32FC3, [](double l, double a, double b) {
        return cv::Vec3f(static_cast<float>(l), static_cast<float>(a), static_cast<float>(b));
    });
}

cv::Mat labBytes(const cv::Mat& bgr) {
    return labImage<cv::Vec3b>(bgr, CV_8UC3, [](double l, double a, double b) {
        return cv::Vec3b(cv::saturate_cast<uchar>(l * (255.0 / 100.0)), cv::saturate_cast<uchar>(a + 128.0),
                         cv::saturate_cast<uchar>(b + 128.0));
    });
}

} // namespace platform::ml::opencv
