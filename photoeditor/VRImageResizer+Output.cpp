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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tintora {

using platform::graphics::AffineTransform;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::ImageUtils;
using platform::graphics::Point;
using platform::graphics::Size;

namespace {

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

// Bilinear blend of the 2 × 2 pixels at `top` (row y) and `bottom` (row y + 1) with 10-bit
// weights: columns first in 32 bits, then across.
inline void cropBlend(const std::uint8_t* top, const std::uint8_t* bottom, int wx, int wy,
                      std::uint8_t* out) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom));
    const __m128i tb = _mm_unpacklo_epi8(t, b); // (top, bottom) byte pairs, left pixel then right
    const __m128i wv = _mm_set1_epi32(int((std::uint32_t(wy) << 16) | std::uint32_t(kCropWeightOne - wy)));
    const __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(tb, zero), wv);  // 4 × 32-bit, ×1024
    const __m128i right = _mm_madd_epi16(_mm_unpackhi_epi8(tb, zero), wv); // 4 × 32-bit, ×1024
    const __m128i bias5 = _mm_set1_epi32(16);
    const __m128i l16 = _mm_srai_epi32(_mm_add_epi32(left, bias5), 5);
    const __m128i r16 = _mm_srai_epi32(_mm_add_epi32(right, bias5), 5);
    const __m128i lr = _mm_unpacklo_epi16(_mm_packs_epi32(l16, zero), _mm_packs_epi32(r16, zero));
    const __m128i wh = _mm_set1_epi32(int((std::uint32_t(wx) << 16) | std::uint32_t(kCropWeightOne - wx)));
    const __m128i sum = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lr, wh), _mm_set1_epi32(1 << 14)), 15);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
    const int packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &packed, 4);
#else
    for (int ch = 0; ch < 4; ++ch) {
        const std::uint32_t l = top[ch] * (kCropWeightOne - wy) + bottom[ch] * wy;
        const std::uint32_t r = top[ch + 4] * (kCropWeightOne - wy) + bottom[ch + 4] * wy;
        out[ch] = std::uint8_t((l * (kCropWeightOne - wx) + r * wx + (1u << (2 * kCropWeightBits - 1))) >>
                               (2 * kCropWeightBits));
    }
#endif
}

// Output in 64 × 64 tiles, so that a turned mapping (output rows running down source
// columns) still reads the source from a few cache-resident rows.
constexpr int kCropTile = 64;

void cropWarpRows(const Image& source, const AffineTransform& m, std::uint8_t* dst, int outW, int y0,
                  int y1) {
    const std::uint8_t* src = source.data();
    const int w = source.pixelWidth(), h = source.pixelHeight();
    const std::size_t stride = std::size_t(w) * 4;
    for (int by = y0; by < y1; by += kCropTile) {
        const int byEnd = std::min(y1, by + kCropTile);
        for (int bx = 0; bx < outW; bx += kCropTile) {
            const int bxEnd = std::min(outW, bx + kCropTile);
            // A tile whose corners all map well inside the source needs no edge checks:
            // it runs on 16.16 fixed-point positions.
            double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
            for (double cy : {by + 0.5, byEnd - 0.5})
                for (double cx : {bx + 0.5, bxEnd - 0.5}) {
                    const double px = m.a * cx + m.c * cy + m.tx, py = m.b * cx + m.d * cy + m.ty;
                    minX = std::min(minX, px), maxX = std::max(maxX, px);
                    minY = std::min(minY, py), maxY = std::max(maxY, py);
                }
            const bool inside = minX >= 0 && minY >= 0 && maxX < w - 1.001 && maxY < h - 1.001;
            for (int oy = by; oy < byEnd; ++oy) {
                std::uint8_t* row = dst + std::size_t(oy) * outW * 4;
                // Source position of the first pixel centre of this tile row; source pixel
                // centres sit at whole numbers (the half-pixel shift is folded into `m`).
                double sx = m.a * (bx + 0.5) + m.c * (oy + 0.5) + m.tx;
                double sy = m.b * (bx + 0.5) + m.d * (oy + 0.5) + m.ty;
                if (inside) {
                    constexpr double one = 65536.0;
                    std::int32_t fx = std::int32_t(sx * one + 0.5), fy = std::int32_t(sy * one + 0.5);
                    const std::int32_t dx = std::int32_t(std::lround(m.a * one)),
                                       dy = std::int32_t(std::lround(m.b * one));
                    std::uint8_t* out = row + std::size_t(bx) * 4;
                    for (int ox = bx; ox < bxEnd; ++ox, fx += dx, fy += dy, out += 4) {
                        const std::uint8_t* p00 =
                            src + std::size_t(fy >> 16) * stride + std::size_t(fx >> 16) * 4;
                        cropBlend(p00, p00 + stride, ((fx & 0xFFFF) + 32) >> 6, ((fy & 0xFFFF) + 32) >> 6,
                                  out);
                    }
                    continue;
                }
                for (int ox = bx; ox < bxEnd; ++ox, sx += m.a, sy += m.b) {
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
                    const std::uint8_t* p00 = src + std::size_t(yy0) * stride + std::size_t(x0) * 4;
                    cropBlend(p00, p00 + stride, int((sx - x0) * kCropWeightOne + 0.5),
                              int((sy - yy0) * kCropWeightOne + 0.5), out);
                }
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
    const AffineTransform m = outputToSourceMapping(in);

    auto pixels = Image::allocatePixels(finalW, finalH);
    std::uint8_t* dst = pixels.get();
    const Image& src = *source;
    ImageUtils::parallelRows(finalH, [&](int y0, int y1) { cropWarpRows(src, m, dst, finalW, y0, y1); });
    return Image::adopt(finalW, finalH, std::move(pixels), 1.0);
}

AffineTransform VRImageResizer::outputToSourceMapping(const CropTransformInput& in) {
    const Size out = outputSizeFor(in);
    const double W = out.width, H = out.height;
    if (!in.source || W <= 0 || H <= 0 || in.zoomX <= 0 || in.zoomY <= 0 || in.imageViewSize.width <= 0 ||
        in.imageViewSize.height <= 0)
        return AffineTransform::identity();
    // Final bitmap position → unturned bitmap position.
    AffineTransform unturn;
    switch (((in.quarterTurns % 4) + 4) % 4) {
    case 1: // clockwise: x = f.y, y = H − f.x
        unturn = {0, -1, 1, 0, 0, H};
        break;
    case 2:
        unturn = {-1, 0, 0, -1, W, H};
        break;
    case 3:
        unturn = {0, 1, -1, 0, W, 0};
        break;
    default:
        break;
    }
    const double kw = in.cropSize.width, kh = in.cropSize.height;
    // Bitmap position → crop-centred screen points, minus the photo's translation.
    const AffineTransform toCrop{
        kw / W, 0, 0, kh / H, -kw / 2 - in.translation.x, -kh / 2 - in.translation.y};
    // Undo the straighten (turn by −a) and the zoom.
    const double ca = std::cos(in.angle), sa = std::sin(in.angle);
    const AffineTransform unrotate{ca, -sa, sa, ca, 0, 0};
    const AffineTransform unzoom{1 / in.zoomX, 0, 0, 1 / in.zoomY, 0, 0};
    // Photo points (centred) → source pixels, pixel centres at whole numbers.
    const ImagePtr& source = in.source;
    const Size iv = in.imageViewSize;
    // The upright source's pixel size: the displayed size in points times the scale.
    const double upW = source->size().width * source->scale(), upH = source->size().height * source->scale();
    const double px = upW / iv.width, py = upH / iv.height;
    const AffineTransform toSource{px, 0, 0, py, iv.width / 2 * px - 0.5, iv.height / 2 * py - 0.5};
    return unturn.concat(toCrop).concat(unrotate).concat(unzoom).concat(toSource);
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
