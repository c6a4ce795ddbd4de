// The cropped output image: one pass from the source photo to the final bitmap, the crop
// rectangle mapped onto the whole bitmap, the photo placed as the screen shows it
// (translation, straighten, zoom), bilinear sampling, transparent outside the photo, and
// the quarter turns folded into the same mapping.

#include "photoeditor/VRImageResizer.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tintora {

using platform::graphics::AffineTransform;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::ImageUtils;
using platform::graphics::Point;
using platform::graphics::Size;

namespace {

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (the platform's convention).
struct CropAffine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // This mapping after `first`.
    CropAffine after(const CropAffine& first) const {
        return {a * first.a + c * first.b,        b * first.a + d * first.b,
                a * first.c + c * first.d,        b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
};

constexpr int kCropWeightBits = 10;
constexpr std::uint32_t kCropWeightOne = 1u << kCropWeightBits;

// Bilinear sample of premultiplied BGRA at continuous pixel position (x, y) (pixel centres
// at integers); neighbours outside the image count as transparent.
inline void cropSampleEdge(const std::uint8_t* src, int w, int h, double x, double y, std::uint8_t* out) {
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const int x0 = int(fx0), y0 = int(fy0);
    const double fx = x - fx0, fy = y - fy0;
    double acc[4] = {0, 0, 0, 0};
    const int xs[2] = {x0, x0 + 1}, ys[2] = {y0, y0 + 1};
    const double wxs[2] = {1 - fx, fx}, wys[2] = {1 - fy, fy};
    for (int j = 0; j < 2; ++j) {
        if (ys[j] < 0 || ys[j] >= h) continue;
        for (int i = 0; i < 2; ++i) {
            if (xs[i] < 0 || xs[i] >= w) continue;
            const std::uint8_t* p = src + (std::size_t(ys[j]) * w + xs[i]) * 4;
            const double k = wxs[i] * wys[j];
            for (int ch = 0; ch < 4; ++ch)
                acc[ch] += k * p[ch];
        }
    }
    for (int ch = 0; ch < 4; ++ch)
        out[ch] = std::uint8_t(std::clamp(std::lround(acc[ch]), 0L, 255L));
}

void cropWarpRows(const Image& source, const CropAffine& m, std::uint8_t* dst, int outW, int y0, int y1) {
    const std::uint8_t* src = source.data();
    const int w = source.pixelWidth(), h = source.pixelHeight();
    const std::size_t stride = std::size_t(w) * 4;
    for (int oy = y0; oy < y1; ++oy) {
        std::uint8_t* row = dst + std::size_t(oy) * outW * 4;
        // Source position of this row's first pixel centre; pixel centres of the source
        // sit at integers after the half-pixel shift folded into `m`.
        double sx = m.c * (oy + 0.5) + m.a * 0.5 + m.tx;
        double sy = m.d * (oy + 0.5) + m.b * 0.5 + m.ty;
        for (int ox = 0; ox < outW; ++ox, sx += m.a, sy += m.b) {
            std::uint8_t* out = row + std::size_t(ox) * 4;
            if (sx < -1 || sy < -1 || sx >= w || sy >= h) {
                std::memset(out, 0, 4);
                continue;
            }
            const int x0 = int(sx), yy0 = int(sy);
            if (sx < 0 || sy < 0 || x0 + 1 >= w || yy0 + 1 >= h) {
                cropSampleEdge(src, w, h, sx, sy, out);
                continue;
            }
            const std::uint32_t wx = std::uint32_t((sx - x0) * kCropWeightOne + 0.5);
            const std::uint32_t wy = std::uint32_t((sy - yy0) * kCropWeightOne + 0.5);
            const std::uint8_t* p00 = src + std::size_t(yy0) * stride + std::size_t(x0) * 4;
            const std::uint8_t* p10 = p00 + stride;
            for (int ch = 0; ch < 4; ++ch) {
                const std::uint32_t top = p00[ch] * (kCropWeightOne - wx) + p00[ch + 4] * wx;
                const std::uint32_t bottom = p10[ch] * (kCropWeightOne - wx) + p10[ch + 4] * wx;
                out[ch] = std::uint8_t(
                    (top * (kCropWeightOne - wy) + bottom * wy + (1u << (2 * kCropWeightBits - 1))) >>
                    (2 * kCropWeightBits));
            }
        }
    }
}

} // namespace

Size VRImageResizer::outputSizeFor(const CropTransformInput& in) {
    if (!in.source) return {0, 0};
    const Size s = in.source->size();
    const double kw = in.cropSize.width, kh = in.cropSize.height;
    const double cw = in.contentFrameSize.width, ch = in.contentFrameSize.height;
    if (kw <= 0 || kh <= 0 || cw <= 0 || ch <= 0) return {0, 0};
    double W, H;
    if (kw < kh) {
        H = std::trunc(s.height * kh / ch);
        W = std::trunc(kw / kh * (s.height * kh / ch));
    } else {
        W = std::trunc(s.width * kw / cw);
        H = std::trunc(kh / kw * (s.width * kw / cw));
    }
    return {W, H};
}

ImagePtr VRImageResizer::newTransformedImage(const CropTransformInput& in) {
    if (!in.source) return nullptr;
    const ImagePtr source = ImageUtils::drawUpright(in.source);
    const Size out = outputSizeFor(in);
    const int W = int(out.width), H = int(out.height);
    char line[80];
    std::snprintf(line, sizeof line, "OUTPUT SIZE => %f %f", out.width, out.height);
    platform::foundation::log::debug(line);
    if (W <= 0 || H <= 0 || in.zoomX <= 0 || in.zoomY <= 0 || in.imageViewSize.width <= 0 ||
        in.imageViewSize.height <= 0)
        return nullptr;

    const int turns = ((in.quarterTurns % 4) + 4) % 4;
    const int finalW = turns % 2 ? H : W, finalH = turns % 2 ? W : H;

    // Final bitmap position → unturned bitmap position.
    CropAffine unturn;
    switch (turns) {
    case 1: // clockwise: x = f.y, y = H − f.x
        unturn = {0, -1, 1, 0, 0, double(H)};
        break;
    case 2:
        unturn = {-1, 0, 0, -1, double(W), double(H)};
        break;
    case 3:
        unturn = {0, 1, -1, 0, double(W), 0};
        break;
    default:
        break;
    }
    const double kw = in.cropSize.width, kh = in.cropSize.height;
    // Bitmap position → crop-centred screen points, minus the photo's translation.
    const CropAffine toCrop{kw / W, 0, 0, kh / H, -kw / 2 - in.translation.x, -kh / 2 - in.translation.y};
    // Undo the straighten (turn by −a) and the zoom.
    const double ca = std::cos(in.angle), sa = std::sin(in.angle);
    const CropAffine unrotate{ca, -sa, sa, ca, 0, 0};
    const CropAffine unzoom{1 / in.zoomX, 0, 0, 1 / in.zoomY, 0, 0};
    // Photo points (centred) → source pixels, pixel centres at integers.
    const Size iv = in.imageViewSize;
    const double px = source->pixelWidth() / iv.width, py = source->pixelHeight() / iv.height;
    const CropAffine toSource{px, 0, 0, py, iv.width / 2 * px - 0.5, iv.height / 2 * py - 0.5};
    const CropAffine m = toSource.after(unzoom).after(unrotate).after(toCrop).after(unturn);

    auto pixels = Image::allocatePixels(finalW, finalH);
    std::uint8_t* dst = pixels.get();
    const Image& src = *source;
    ImageUtils::parallelRows(finalH, [&](int y0, int y1) { cropWarpRows(src, m, dst, finalW, y0, y1); });
    return Image::adopt(finalW, finalH, std::move(pixels), 1.0);
}

CropTransformInput VRImageResizer::cropTransformInput() const {
    CropTransformInput in;
    if (!viewPhotoTweak) return in;
    in.source = imgOriginal;
    in.translation = viewPhotoTweak->photoTranslation();
    in.angle = viewPhotoTweak->angle;
    const auto content = viewPhotoTweak->photoContentView();
    const AffineTransform t = content->transform();
    in.zoomX = std::sqrt(t.a * t.a + t.c * t.c);
    in.zoomY = std::sqrt(t.b * t.b + t.d * t.d);
    in.contentFrameSize = content->frame().size;
    in.cropSize = viewPhotoTweak->cropView->cropHotArea->frame().size;
    in.imageViewSize = content->bounds().size;
    in.quarterTurns = quarterTurns();
    return in;
}

ImagePtr VRImageResizer::getCropImage() {
    return newTransformedImage(cropTransformInput());
}

} // namespace tintora
