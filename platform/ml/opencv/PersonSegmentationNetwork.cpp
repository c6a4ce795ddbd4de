#include "platform/ml/PersonSegmentationNetwork.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/TfliteNetwork.h"
#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/OpenCvParts.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {
using PersonClock = std::chrono::steady_clock;

// Milliseconds since `start`, and `start` moved to now.
double personLap(PersonClock::time_point& start) {
    const auto now = PersonClock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

// Guided filter radius (share of the photo's longer side) and smoothing.
constexpr double kPersonRefineRadius = 0.008;
constexpr double kPersonRefineEps = 1e-3;
// Faces smaller than this share of the shorter side do not confirm a person.
constexpr double kPersonMinFaceFraction = 0.06;
// The face check looks this much (a share of the person's box on each side) around the person.
constexpr double kPersonFaceMargin = 0.1;
// Faces this many times the smallest are looked for first.
constexpr double kPersonLargeFace = 2.0;
// Longer side of the copy faces are looked for on. The face only has to be found, not placed,
// but the cascade needs resolution: the sample photos keep their answers from 320 down to 256 and
// lose a face at 240. This keeps a margin on both sides.
constexpr int kPersonFaceSide = 288;
// The head is the largest disc inside the person whose top is within this share of its radius of
// the person's top.
constexpr double kPersonHeadTopSlack = 0.3;
// Around the head the face is looked for in a square this many head radii wide, on a copy scaled so
// that a face of the second many radii would be the cascade's smallest window.
constexpr double kPersonHeadSearchSide = 3.2;
constexpr double kPersonHeadMinFace = 0.8;
// A face fills most of the head's width (about 1.75 radii on the sample portraits), so windows
// smaller than this many radii are not tried: they would be most of the cascade's work. The copy
// keeps the finer resolution, which the cascade needs to find the face at all.
constexpr double kPersonHeadSmallestFace = 1.2;
} // namespace

// The guided filter's averaged coefficients at the network's resolution, for the whole upright
// photo: the person at any size is a·guide + b with a and b upscaled bilinearly.
struct PersonFind::Refinement {
    cv::Mat a; // CV_32F: the person (0–255) per grey level (0–255) of the guide
    cv::Mat b; // CV_32F: the person (0–255) at grey 0
};

struct PersonFind::Probability {
    cv::Mat person; // CV_32F, covering the whole upright photo
};

namespace {

// The first three stages of a guided filter (the person probability `p` guided by the grey of
// `guideBgr`, both at the network's resolution): the averaged linear coefficients.
std::shared_ptr<PersonFind::Refinement> personRefinementOf(const cv::Mat& guideBgr, const cv::Mat& p) {
    const int radius =
        std::max(1, static_cast<int>(std::lround(kPersonRefineRadius * std::max(p.cols, p.rows))));
    const cv::Size box(2 * radius + 1, 2 * radius + 1);
    // The four averages a guided filter needs (I, p, I·I, I·p) in one 4-channel pass, then a and b
    // together in a 2-channel one: two box filters instead of six, and no full-plane temporaries.
    cv::Mat grey;
    cv::cvtColor(guideBgr, grey, cv::COLOR_BGR2GRAY);
    cv::Mat stats(p.size(), CV_32FC4);
    for (int y = 0; y < p.rows; ++y) {
        const std::uint8_t* g = grey.ptr<std::uint8_t>(y);
        const float* q = p.ptr<float>(y);
        cv::Vec4f* out = stats.ptr<cv::Vec4f>(y);
        for (int x = 0; x < p.cols; ++x) {
            const float i = g[x] * (1.f / 255.f);
            out[x] = cv::Vec4f(i, q[x], i * i, i * q[x]);
        }
    }
    cv::Mat means;
    cv::boxFilter(stats, means, CV_32F, box, cv::Point(-1, -1), true, cv::BORDER_REFLECT);
    cv::Mat coefficients(p.size(), CV_32FC2);
    for (int y = 0; y < p.rows; ++y) {
        const cv::Vec4f* m = means.ptr<cv::Vec4f>(y);
        cv::Vec2f* out = coefficients.ptr<cv::Vec2f>(y);
        for (int x = 0; x < p.cols; ++x) {
            const float meanI = m[x][0], meanP = m[x][1];
            const float varI = m[x][2] - meanI * meanI, covIP = m[x][3] - meanI * meanP;
            const float a = covIP / (varI + static_cast<float>(kPersonRefineEps));
            // Applied to an 8-bit guide, giving the person in 0–255: a per grey level, b in 0–255.
            out[x] = cv::Vec2f(a, (meanP - a * meanI) * 255.f);
        }
    }
    cv::Mat averaged;
    cv::boxFilter(coefficients, averaged, CV_32F, box, cv::Point(-1, -1), true, cv::BORDER_REFLECT);
    auto refinement = std::make_shared<PersonFind::Refinement>();
    cv::Mat planes[2];
    cv::split(averaged, planes);
    refinement->a = planes[0];
    refinement->b = planes[1];
    return refinement;
}

// Where each output column takes its coefficients from: cv::resize's bilinear positions (pixel
// centres aligned), with the coefficient columns on either side and the weight of the right one.
struct PersonColumnTaps {
    std::vector<int> left, right;
    std::vector<float> weight;
};

PersonColumnTaps personColumnTapsOf(int width, int coefficientWidth) {
    PersonColumnTaps taps;
    taps.left.resize(width);
    taps.right.resize(width);
    taps.weight.resize(width);
    const double sx = static_cast<double>(coefficientWidth) / width;
    for (int x = 0; x < width; ++x) {
        const double src = std::max(0.0, (x + 0.5) * sx - 0.5);
        const int x0 = std::min(static_cast<int>(src), coefficientWidth - 1);
        taps.left[x] = x0;
        taps.right[x] = std::min(x0 + 1, coefficientWidth - 1);
        taps.weight[x] = static_cast<float>(src - x0);
    }
    return taps;
}

// One coefficient row at the output's width, times `sign` plus `offset` (the polarity folded in).
void personWidenRow(const float* __restrict src, const PersonColumnTaps& taps, float sign, float offset,
                    float* __restrict dst) {
    const int* __restrict left = taps.left.data();
    const int* __restrict right = taps.right.data();
    const float* __restrict weight = taps.weight.data();
    const int w = static_cast<int>(taps.left.size());
    for (int x = 0; x < w; ++x) {
        const float l = src[left[x]];
        dst[x] = sign * (l + (src[right[x]] - l) * weight[x]) + offset;
    }
}

// One output row: the widened coefficient rows above (0) and below (1) blended by `fy`, applied to
// the guide's row, BGRA (turned grey with integer luma weights) or grey. Written with OpenCV's
// portable vector types so that it runs vectorised whatever the optimisation level; the packing
// saturates, which is the clamp to a byte.
void personRefineRow(int w, float fy, const float* __restrict a0, const float* __restrict a1,
                     const float* __restrict b0, const float* __restrict b1, const std::uint8_t* __restrict g,
                     bool colour, std::uint8_t* __restrict out) {
    const float gy = 1.f - fy;
    int x = 0;
#if CV_SIMD128
    const cv::v_float32x4 vfy = cv::v_setall_f32(fy), vgy = cv::v_setall_f32(gy);
    const cv::v_uint16x8 kB = cv::v_setall_u16(29), kG = cv::v_setall_u16(150), kR = cv::v_setall_u16(77),
                         kHalf = cv::v_setall_u16(128);
    for (; x + 16 <= w; x += 16) {
        cv::v_uint16x8 lo, hi;
        if (colour) {
            cv::v_uint8x16 b, gr, r, a;
            cv::v_load_deinterleave(g + 4 * x, b, gr, r, a);
            cv::v_uint16x8 bl, bh, gl, gh, rl, rh;
            cv::v_expand(b, bl, bh);
            cv::v_expand(gr, gl, gh);
            cv::v_expand(r, rl, rh);
            lo = (bl * kB + gl * kG + rl * kR + kHalf) >> 8;
            hi = (bh * kB + gh * kG + rh * kR + kHalf) >> 8;
        } else {
            cv::v_expand(cv::v_load(g + x), lo, hi);
        }
        cv::v_uint32x4 q0, q1, q2, q3;
        cv::v_expand(lo, q0, q1);
        cv::v_expand(hi, q2, q3);
        // Four pixels at `o`, written out rather than looped so that the vectors stay in registers at
        // every optimisation level.
        const auto four = [&](int o, const cv::v_uint32x4& q) {
            const cv::v_float32x4 a = cv::v_load(a0 + o) * vgy + cv::v_load(a1 + o) * vfy;
            const cv::v_float32x4 b = cv::v_load(b0 + o) * vgy + cv::v_load(b1 + o) * vfy;
            return cv::v_round(cv::v_fma(a, cv::v_cvt_f32(cv::v_reinterpret_as_s32(q)), b));
        };
        const cv::v_int16x8 first = cv::v_pack(four(x, q0), four(x + 4, q1));
        const cv::v_int16x8 second = cv::v_pack(four(x + 8, q2), four(x + 12, q3));
        cv::v_store(out + x, cv::v_pack_u(first, second));
    }
#endif
    for (; x < w; ++x) {
        const int grey = colour ? (29 * g[4 * x] + 150 * g[4 * x + 1] + 77 * g[4 * x + 2] + 128) >> 8 : g[x];
        const float value = (a0[x] * gy + a1[x] * fy) * static_cast<float>(grey) + b0[x] * gy + b1[x] * fy;
        out[x] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
    }
}

// The last stage at the output's size: a and b upscaled bilinearly (pixel centres aligned, as
// cv::resize does) and applied to the guide, one band of rows at a time on the pool. Each band widens
// only the coefficient rows it needs, as it reaches them, so no full-size coefficient planes are made.
// The guide is the upright photo at the output's size, grey (CV_8UC1) or stored colour (CV_8UC4,
// turned grey as it is read, so that a large photo is read once).
GreyMask applyPersonRefinement(const PersonFind::Refinement& r, const cv::Mat& guide, MaskPolarity polarity) {
    const int w = guide.cols, h = guide.rows, ah = r.a.rows;
    // The coefficients give the person in 0–255; subject dark is its complement.
    const float sign = polarity == MaskPolarity::SubjectDark ? -1.f : 1.f;
    const float offset = polarity == MaskPolarity::SubjectDark ? 255.f : 0.f;
    const PersonColumnTaps taps = personColumnTapsOf(w, r.a.cols);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
    const double sy = static_cast<double>(ah) / h;
    const bool colour = guide.channels() == 4;
    graphics::ImageUtils::parallelRows(h, [&](int begin, int end) {
        // Two widened rows of a and b, each remembering which coefficient row it holds.
        std::vector<float> rows(static_cast<std::size_t>(4) * w);
        float* a[2] = {rows.data(), rows.data() + w};
        float* b[2] = {rows.data() + 2 * w, rows.data() + 3 * w};
        int held[2] = {-1, -1};
        const auto widen = [&](int slot, int row) {
            if (held[slot] == row) return;
            // Moving down a coefficient row: the lower row becomes the upper one.
            if (slot == 0 && held[1] == row) {
                std::swap(a[0], a[1]);
                std::swap(b[0], b[1]);
                std::swap(held[0], held[1]);
                return;
            }
            personWidenRow(r.a.ptr<float>(row), taps, sign, 0.f, a[slot]);
            personWidenRow(r.b.ptr<float>(row), taps, sign, offset, b[slot]);
            held[slot] = row;
        };
        for (int y = begin; y < end; ++y) {
            const double src = std::max(0.0, (y + 0.5) * sy - 0.5);
            const int y0 = std::min(static_cast<int>(src), ah - 1), y1 = std::min(y0 + 1, ah - 1);
            widen(0, y0);
            widen(1, y1);
            personRefineRow(w, static_cast<float>(src - y0), a[0], a[1], b[0], b[1],
                            guide.ptr<std::uint8_t>(y), colour,
                            pixels.data() + static_cast<std::size_t>(y) * w);
        }
    });
    return GreyMask(w, h, std::move(pixels), polarity);
}

// The head of the person the network found (probability `person` at its resolution): the largest
// disc inside the largest blob whose top is (nearly) the blob's top. x, y and the radius, in the
// map's pixels; nothing when there is no blob.
std::optional<cv::Vec3f> personHeadOf(const cv::Mat& person) {
    cv::Mat binary;
    // A frame of background, so that a person cut by the photo's edge ends there.
    cv::copyMakeBorder(person >= 0.5f, binary, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i)
        if (largest == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA))
            largest = i;
    if (largest == 0) return std::nullopt;
    cv::Mat dist;
    cv::distanceTransform(labels == largest, dist, cv::DIST_L2, cv::DIST_MASK_3);
    const int top = stats.at<int>(largest, cv::CC_STAT_TOP);
    std::optional<cv::Vec3f> head;
    for (int y = top; y < dist.rows; ++y) {
        const float* d = dist.ptr<float>(y);
        for (int x = 0; x < dist.cols; ++x)
            if (d[x] > 0 && (!head || d[x] > (*head)[2]) && y - d[x] <= top + kPersonHeadTopSlack * d[x])
                head = cv::Vec3f(static_cast<float>(x - 1), static_cast<float>(y - 1), d[x]);
    }
    return head;
}

// Whether a face lies where `person` (at the network's resolution, covering the whole upright
// photo) is at least ½.
bool personFaceInPerson(const std::vector<FaceObservation>& faces, const cv::Mat& person, double faceToPerson,
                        cv::Point2d offset) {
    for (const auto& face : faces) {
        const int cx =
            std::clamp(static_cast<int>((face.bounds.midX() + offset.x) * faceToPerson), 0, person.cols - 1);
        const int cy =
            std::clamp(static_cast<int>((face.bounds.midY() + offset.y) * faceToPerson), 0, person.rows - 1);
        if (person.at<float>(cy, cx) >= 0.5f) return true;
    }
    return false;
}

// A face around the person's head, looked for on a small copy of just that part of the photo.
bool personFaceAtHead(const FaceDetector& faces, const graphics::Image& image, const cv::Mat& person) {
    const auto head = personHeadOf(person);
    if (!head) return false;
    const cv::Size upright = ImageBridge::uprightSize(image);
    const double toPhoto = static_cast<double>(upright.width) / person.cols;
    const double radius = (*head)[2] * toPhoto, side = kPersonHeadSearchSide * radius;
    // A head too small to hold a face that counts (a speck of a find) is not searched.
    if (2 * radius < kPersonMinFaceFraction * std::min(upright.width, upright.height)) return false;
    const cv::Point2d centre(((*head)[0] + 0.5) * toPhoto, ((*head)[1] + 0.5) * toPhoto);
    const cv::Rect region = cv::Rect(cv::Point(static_cast<int>(std::floor(centre.x - side / 2)),
                                               static_cast<int>(std::floor(centre.y - side / 2))),
                                     cv::Point(static_cast<int>(std::ceil(centre.x + side / 2)),
                                               static_cast<int>(std::ceil(centre.y + side / 2)))) &
                            cv::Rect(0, 0, upright.width, upright.height);
    if (region.empty()) return false;
    // The smallest face that counts becomes the cascade's smallest window.
    const double toCopy = FaceDetector::kMinFacePixels / (kPersonHeadMinFace * radius);
    const cv::Size size(std::max(1, static_cast<int>(std::lround(region.width * toCopy))),
                        std::max(1, static_cast<int>(std::lround(region.height * toCopy))));
    const cv::Mat copy = ImageBridge::uprightBgrRegion(image, region, size);
    if (copy.empty()) return false;
    const double minFace = std::max(static_cast<double>(FaceDetector::kMinFacePixels),
                                    kPersonHeadSmallestFace * radius * toCopy) /
                           std::min(size.width, size.height);
    const auto found = faces.detectFaces(copy, std::min(1.0, minFace));
    const double copyToPerson = 1.0 / (toCopy * toPhoto);
    return personFaceInPerson(found, person, copyToPerson, cv::Point2d(region.x * toCopy, region.y * toCopy));
}

// A face anywhere around the person, on a copy of the photo whose longer side is kPersonFaceSide.
bool personFaceAnywhere(const FaceDetector& faces, const graphics::Image& image, const cv::Mat& person) {
    const cv::Mat work = ImageBridge::uprightBgr(image, PersonSegmentationNetwork::kWorkingSide);
    const double faceScale =
        std::min(1.0, static_cast<double>(kPersonFaceSide) / std::max(work.cols, work.rows));
    cv::Mat small;
    cv::resize(work, small, cv::Size(), faceScale, faceScale, cv::INTER_AREA);
    const cv::Rect box = cv::boundingRect(person >= 0.5f);
    const double f = static_cast<double>(small.cols) / person.cols;
    const graphics::Rect around(
        (box.x - kPersonFaceMargin * box.width) * f, (box.y - kPersonFaceMargin * box.height) * f,
        (1 + 2 * kPersonFaceMargin) * box.width * f, (1 + 2 * kPersonFaceMargin) * box.height * f);
    // Most of the cascade's time goes on its smallest windows. A person who fills much of the photo
    // has a large face, so large faces are looked for first.
    const double smallest =
        std::max(kPersonMinFaceFraction,
                 static_cast<double>(FaceDetector::kMinFacePixels) / std::min(small.cols, small.rows));
    if (personFaceInPerson(faces.detectFaces(small, kPersonLargeFace * smallest, around), person, 1.0 / f,
                           {}))
        return true;
    return personFaceInPerson(faces.detectFaces(small, kPersonMinFaceFraction, around), person, 1.0 / f, {});
}

} // namespace

std::optional<PersonFind> opencv::locatePerson(const TfliteNetwork& square, const TfliteNetwork& landscape,
                                               const graphics::Image& image, PersonStageTimes* times,
                                               const std::function<void(const PersonFind&)>& located) {
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (upright.width <= 0 || upright.height <= 0) return std::nullopt;
    try {
        auto clock = PersonClock::now();
        // The landscape model for photos at least as wide as it is; the square one otherwise.
        const TfliteNetwork& net =
            static_cast<double>(upright.width) / upright.height >=
                    static_cast<double>(landscape.inputWidth()) / landscape.inputHeight()
                ? landscape
                : square;
        const int inW = net.inputWidth(), inH = net.inputHeight();
        const double scale =
            std::min(static_cast<double>(inW) / upright.width, static_cast<double>(inH) / upright.height);
        const int fitW = std::clamp(static_cast<int>(std::lround(upright.width * scale)), 1, inW);
        const int fitH = std::clamp(static_cast<int>(std::lround(upright.height * scale)), 1, inH);
        const int left = (inW - fitW) / 2, top = (inH - fitH) / 2;
        // Straight from the photo to the network's size: a large photo is read once.
        const cv::Mat fitted = ImageBridge::uprightBgrStretched(image, cv::Size(fitW, fitH));
        cv::Mat padded, rgb;
        cv::copyMakeBorder(fitted, padded, top, inH - fitH - top, left, inW - fitW - left,
                           cv::BORDER_REPLICATE);
        cv::cvtColor(padded, rgb, cv::COLOR_BGR2RGB);
        std::vector<float> input(static_cast<std::size_t>(inW) * inH * 3);
        const std::uint8_t* src = rgb.ptr<std::uint8_t>();
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = src[i] / 255.f;
        if (times) times->scale += personLap(clock);

        std::vector<int> shape;
        std::vector<float> out = net.run(input, &shape);
        if (out.empty() || shape.size() != 4 || shape[3] != 1 || shape[1] != inH || shape[2] != inW) {
            log::warning("PersonSegmentationNetwork: the network gave no person map");
            return std::nullopt;
        }
        if (times) times->forward += personLap(clock);
        const cv::Mat person = cv::Mat(inH, inW, CV_32F, out.data())(cv::Rect(left, top, fitW, fitH)).clone();
        PersonFind result;
        result.personFraction = static_cast<double>(cv::countNonZero(person >= 0.5f)) / person.total();
        result.probability = std::make_shared<const PersonFind::Probability>(PersonFind::Probability{person});
        if (located) located(result);
        result.refinement = personRefinementOf(fitted, person);
        if (times) times->coefficients += personLap(clock);
        return result;
    } catch (const cv::Exception& e) {
        log::warning(std::string("PersonSegmentationNetwork: segmentation failed: ") + e.err);
        return std::nullopt;
    }
}

bool opencv::confirmFace(const FaceDetector* faces, const graphics::Image& image, const PersonFind& found) {
    // The face check looks only where a face would count, and only when there is a person: first at
    // the head, then around the whole person.
    if (!faces || !found.probability || found.personFraction < PersonSegmentationNetwork::kMinPersonFraction)
        return false;
    const cv::Mat& person = found.probability->person;
    try {
        // Faces already found on this very photo (a portrait check before the mask) answer
        // when one of them lies in the person; otherwise the photo is searched here.
        if (const auto known = faces->takeFacesFound(image)) {
            const double faceToPerson =
                static_cast<double>(person.cols) / ImageBridge::uprightSize(image).width;
            if (personFaceInPerson(*known, person, faceToPerson, {})) return true;
        }
        return personFaceAtHead(*faces, image, person) || personFaceAnywhere(*faces, image, person);
    } catch (const cv::Exception& e) {
        log::warning(std::string("PersonSegmentationNetwork: the face check failed: ") + e.err);
        return false;
    }
}

GreyMask opencv::drawPerson(const graphics::Image& image, const PersonFind& found, MaskPolarity polarity,
                            int width, int height) {
    const cv::Size upright = ImageBridge::uprightSize(image);
    if (width <= 0 || height <= 0) {
        width = upright.width;
        height = upright.height;
    }
    if (!found.refinement || width <= 0 || height <= 0) return {};
    try {
        cv::Mat guide;
        if (cv::Size(width, height) == upright && image.orientation() == graphics::Orientation::Up) {
            guide =
                cv::Mat(image.pixelHeight(), image.pixelWidth(), CV_8UC4,
                        const_cast<std::uint8_t*>(image.data()), static_cast<std::size_t>(image.stride()));
        } else if (cv::Size(width, height) == upright) {
            guide = ImageBridge::uprightGrey(image);
        } else {
            cv::cvtColor(ImageBridge::uprightBgrStretched(image, cv::Size(width, height)), guide,
                         cv::COLOR_BGR2GRAY);
        }
        return applyPersonRefinement(*found.refinement, guide, polarity);
    } catch (const cv::Exception& e) {
        log::warning(std::string("PersonSegmentationNetwork: drawing the person failed: ") + e.err);
        return {};
    }
}

} // namespace platform::ml
