#include "collage/CollageCompositor.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tintora {

namespace gfx = platform::graphics;

namespace {

// Four premultiplied channels (B, G, R, A) in one vector register.
typedef float CompositorPixel __attribute__((vector_size(16)));
typedef int CompositorInts __attribute__((vector_size(16)));

// The row loops below are plain float loops the compiler widens; on processors that have
// them they run on the wider vector units (picked once at load time). Not under
// ThreadSanitizer: the picker runs while the program loads, before the sanitizer is ready.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define COMPOSITOR_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define COMPOSITOR_ROW_CLONES
#endif

COMPOSITOR_ROW_CLONES void compositorBytesToFloats(const std::uint8_t* __restrict src, float* __restrict dst,
                                                   int n) {
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}

COMPOSITOR_ROW_CLONES void compositorScaledRow(float* __restrict acc, const float* __restrict row, float w,
                                               int n) {
    for (int i = 0; i < n; ++i)
        acc[i] = row[i] * w;
}

// Rounds premultiplied float channels to bytes (the filter keeps them in 0 … 255).
COMPOSITOR_ROW_CLONES void compositorFloatsToBytes(const float* __restrict src, std::uint8_t* __restrict dst,
                                                   int n) {
    for (int i = 0; i < n; ++i)
        dst[i] = static_cast<std::uint8_t>(std::min(static_cast<int>(src[i] + 0.5f), 255));
}

COMPOSITOR_ROW_CLONES bool compositorRunIsOpaque(const float* __restrict src, int pixels) {
    float lowest = 255;
    for (int i = 0; i < pixels; ++i)
        lowest = std::min(lowest, src[i * 4 + 3]);
    return lowest >= 254.5f;
}

COMPOSITOR_ROW_CLONES void compositorAddScaledRow(float* __restrict acc, const float* __restrict row, float w,
                                                  int n) {
    for (int i = 0; i < n; ++i)
        acc[i] += row[i] * w;
}

// Past this shrink the drawing filter widens from a tent to a box as wide as the shrink.
constexpr double kCompositorBoxFromShrink = 4.0 / 3.0;
// The widest box the drawing filter uses (wider shrinks are cut to it).
constexpr double kCompositorWidestBox = 16;

// Length of [a0, a1] inside [b0, b1].
double compositorOverlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

double compositorFilterWidth(double shrink) {
    return shrink >= kCompositorBoxFromShrink ? std::min(shrink, kCompositorWidestBox) : 1.0;
}

// The taps of one axis: for each output pixel p0 … p1 − 1 the run of source pixels it
// reads and their weights. A weight sum below one is transparency (the photo's bitmap does
// not reach that far).
struct CompositorTaps {
    std::vector<int> start, count, offset;
    std::vector<float> weight;
    int lowest = 0, highest = -1; // source pixels any tap reads
};

// `origin` and `span`: where the photo lies along the axis (output pixels); `grid`: the
// image view's bitmap size along it; `sourceSize`: the photo's pixels.
CompositorTaps compositorAxisTaps(int p0, int p1, double origin, double span, double grid, int sourceSize) {
    CompositorTaps taps;
    const int n = std::max(0, p1 - p0);
    taps.start.resize(n);
    taps.count.resize(n);
    taps.offset.resize(n);
    if (grid <= 0) grid = span;
    const double step = span / grid;                 // output pixels per bitmap pixel
    const double shrink = double(sourceSize) / grid; // photo pixels per bitmap pixel
    const double placeWidth = compositorFilterWidth(1.0 / step);
    const double drawWidth = compositorFilterWidth(shrink);
    const int gridPixels = static_cast<int>(std::ceil(grid - 1e-9));
    std::vector<double> acc;
    taps.lowest = sourceSize;
    for (int i = 0; i < n; ++i) {
        const double u = (p0 + i + 0.5 - origin) / step; // bitmap coordinate of the pixel centre
        const int g0 = std::max(0, static_cast<int>(std::floor(u - placeWidth / 2)));
        const int g1 = std::min(gridPixels - 1, static_cast<int>(std::floor(u + placeWidth / 2)));
        taps.offset[i] = static_cast<int>(taps.weight.size());
        if (g1 < g0) continue; // outside the bitmap: nothing shows
        // The photo's pixels those bitmap pixels read (edge pixels stretch outwards).
        int lo =
            std::clamp(static_cast<int>(std::floor((g0 + 0.5) * shrink - drawWidth / 2)), 0, sourceSize - 1);
        int hi =
            std::clamp(static_cast<int>(std::floor((g1 + 0.5) * shrink + drawWidth / 2)), 0, sourceSize - 1);
        acc.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
        bool any = false;
        for (int g = g0; g <= g1; ++g) {
            const double wg =
                compositorOverlap(u - placeWidth / 2, u + placeWidth / 2, g, g + 1) / placeWidth;
            // The last bitmap pixel may reach past the photo's edge.
            const double covered = std::clamp(grid - g, 0.0, 1.0);
            if (wg <= 0 || covered <= 0) continue;
            const double c = (g + 0.5) * shrink;
            const int j0 = static_cast<int>(std::floor(c - drawWidth / 2));
            const int j1 = static_cast<int>(std::floor(c + drawWidth / 2));
            for (int j = j0; j <= j1; ++j) {
                const double wj =
                    compositorOverlap(c - drawWidth / 2, c + drawWidth / 2, j, j + 1) / drawWidth;
                if (wj <= 0) continue;
                acc[static_cast<std::size_t>(std::clamp(j, lo, hi) - lo)] += wg * covered * wj;
                any = true;
            }
        }
        if (!any) continue;
        // Drop the zero weights at either end.
        std::size_t first = 0, last = acc.size();
        while (first < last && acc[first] <= 0)
            ++first;
        while (last > first && acc[last - 1] <= 0)
            --last;
        if (first == last) continue;
        lo += static_cast<int>(first);
        hi = lo + static_cast<int>(last - first) - 1;
        taps.start[i] = lo;
        taps.count[i] = hi - lo + 1;
        for (std::size_t k = first; k < last; ++k)
            taps.weight.push_back(static_cast<float>(acc[k]));
        taps.lowest = std::min(taps.lowest, lo);
        taps.highest = std::max(taps.highest, hi);
    }
    return taps;
}

// The taps of an axis again, every pixel with the same number of them (zeros added, the
// run moved inwards at the photo's edge), so the inner loop has a fixed length.
struct CompositorFixedTaps {
    int width = 0;
    std::vector<int> start;
    std::vector<CompositorPixel> weight; // width per pixel, each weight in all four lanes
};

CompositorFixedTaps compositorFixedTaps(const CompositorTaps& taps, int sourceSize) {
    CompositorFixedTaps fixed;
    const std::size_t n = taps.start.size();
    for (std::size_t i = 0; i < n; ++i)
        fixed.width = std::max(fixed.width, taps.count[i]);
    fixed.width = std::min(std::max(fixed.width, 1), sourceSize);
    fixed.start.resize(n);
    fixed.weight.assign(n * static_cast<std::size_t>(fixed.width), CompositorPixel{0, 0, 0, 0});
    for (std::size_t i = 0; i < n; ++i) {
        const int start = std::clamp(taps.start[i], 0, sourceSize - fixed.width);
        fixed.start[i] = start;
        for (int t = 0; t < taps.count[i]; ++t)
            fixed.weight[i * static_cast<std::size_t>(fixed.width) +
                         static_cast<std::size_t>(taps.start[i] + t - start)] =
                CompositorPixel{0, 0, 0, 0} + taps.weight[static_cast<std::size_t>(taps.offset[i] + t)];
    }
    return fixed;
}

// One source row resampled across: `base` is the row indexed by photo column.
template <int N>
inline __attribute__((always_inline)) void compositorAcrossFixed(const CompositorPixel* base,
                                                                 const CompositorFixedTaps& taps,
                                                                 CompositorPixel* __restrict dst, int cols) {
    const CompositorPixel* w = taps.weight.data();
    for (int i = 0; i < cols; ++i, w += N) {
        const CompositorPixel* s = base + taps.start[static_cast<std::size_t>(i)];
        CompositorPixel a = s[0] * w[0];
        for (int t = 1; t < N; ++t)
            a += s[t] * w[t];
        dst[i] = a;
    }
}

COMPOSITOR_ROW_CLONES void compositorAcross(const CompositorPixel* base, const CompositorFixedTaps& taps,
                                            CompositorPixel* dst, int cols) {
    switch (taps.width) {
    case 1:
        return compositorAcrossFixed<1>(base, taps, dst, cols);
    case 2:
        return compositorAcrossFixed<2>(base, taps, dst, cols);
    case 3:
        return compositorAcrossFixed<3>(base, taps, dst, cols);
    case 4:
        return compositorAcrossFixed<4>(base, taps, dst, cols);
    case 5:
        return compositorAcrossFixed<5>(base, taps, dst, cols);
    case 6:
        return compositorAcrossFixed<6>(base, taps, dst, cols);
    default:
        break;
    }
    const int n = taps.width;
    const CompositorPixel* w = taps.weight.data();
    for (int i = 0; i < cols; ++i, w += n) {
        const CompositorPixel* s = base + taps.start[static_cast<std::size_t>(i)];
        CompositorPixel a = {0, 0, 0, 0};
        for (int t = 0; t < n; ++t)
            a += s[t] * w[t];
        dst[i] = a;
    }
}

// Coverage of output pixels p0 … p1 − 1 by the interval [a, b].
std::vector<float> compositorEdgeCoverage(int p0, int p1, double a, double b) {
    std::vector<float> cover(static_cast<std::size_t>(std::max(0, p1 - p0)));
    for (int p = p0; p < p1; ++p)
        cover[static_cast<std::size_t>(p - p0)] = static_cast<float>(compositorOverlap(a, b, p, p + 1));
    return cover;
}

// Coverage of the pixel whose top-left corner is (x, y) by a rounded corner of radius r
// centred at (cx, cy), for a pixel inside the corner's square: by the distance of the pixel
// centre from the arc.
float compositorCornerCoverage(double x, double y, double cx, double cy, double r) {
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    return static_cast<float>(std::clamp(r - d + 0.5, 0.0, 1.0));
}

void compositorCell(std::uint8_t* out, int width, int height, const CollageCompositor::Cell& cell) {
    gfx::ImagePtr photo = gfx::ImageUtils::drawUpright(cell.photo);
    if (!photo || photo->pixelWidth() <= 0 || photo->pixelHeight() <= 0) return;
    const gfx::Rect clip = cell.clip;
    if (clip.isEmpty() || cell.photoRect.isEmpty()) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(clip.minX())));
    const int x1 = std::min(width, static_cast<int>(std::ceil(clip.maxX())));
    const int y0 = std::max(0, static_cast<int>(std::floor(clip.minY())));
    const int y1 = std::min(height, static_cast<int>(std::ceil(clip.maxY())));
    if (x1 <= x0 || y1 <= y0) return;
    const int cols = x1 - x0;
    const int sw = photo->pixelWidth(), sh = photo->pixelHeight();

    const CompositorTaps tx =
        compositorAxisTaps(x0, x1, cell.photoRect.x(), cell.photoRect.width(), cell.gridSize.width, sw);
    const CompositorTaps ty =
        compositorAxisTaps(y0, y1, cell.photoRect.y(), cell.photoRect.height(), cell.gridSize.height, sh);
    if (tx.highest < tx.lowest || ty.highest < ty.lowest) return;
    const std::vector<float> coverX = compositorEdgeCoverage(x0, x1, clip.minX(), clip.maxX());
    const std::vector<float> coverY = compositorEdgeCoverage(y0, y1, clip.minY(), clip.maxY());
    const double radius = std::clamp(cell.cornerRadius, 0.0, std::min(clip.width(), clip.height()) / 2);
    // An outline's coverage, rasterised as the views' clip is.
    std::unique_ptr<gfx::DrawingContext> outline;
    if (cell.clipPath) {
        outline =
            gfx::DrawingContext::createImageContext(gfx::Size{double(cols), double(y1 - y0)}, false, 1.0);
        if (!outline) return;
        outline->translate(-x0, -y0);
        outline->setFillColor(gfx::Color::white());
        outline->fillPath(*cell.clipPath);
    }
    const std::uint8_t* outlineRows = outline ? outline->pixelData() : nullptr;
    const int outlineStride = outline ? outline->bytesPerRow() : 0;

    // The photo's rows the cell reads, each once: converted to floats and resampled across
    // into a small ring the row taps then combine.
    const CompositorFixedTaps across = compositorFixedTaps(tx, sw);
    int spanLo = sw, spanHi = 0;
    for (int i = 0; i < cols; ++i) {
        spanLo = std::min(spanLo, across.start[static_cast<std::size_t>(i)]);
        spanHi = std::max(spanHi, across.start[static_cast<std::size_t>(i)] + across.width);
    }
    const int spanCount = spanHi - spanLo;
    int ringSize = 1;
    for (int i = 0; i < y1 - y0; ++i)
        ringSize = std::max(ringSize, ty.count[static_cast<std::size_t>(i)] + 1);
    std::vector<CompositorPixel> sourceRow(static_cast<std::size_t>(spanCount));
    std::vector<CompositorPixel> ring(static_cast<std::size_t>(ringSize) * cols);
    std::vector<int> ringRow(static_cast<std::size_t>(ringSize), -1);
    std::vector<CompositorPixel> outRow(static_cast<std::size_t>(cols));

    auto acrossRow = [&](int sy) -> const CompositorPixel* {
        const auto slot = static_cast<std::size_t>(sy % ringSize);
        CompositorPixel* dst = ring.data() + slot * cols;
        if (ringRow[slot] == sy) return dst;
        ringRow[slot] = sy;
        const std::uint8_t* src = photo->data() + static_cast<std::size_t>(sy) * photo->stride() +
                                  static_cast<std::size_t>(spanLo) * 4;
        CompositorPixel* row = sourceRow.data();
        compositorBytesToFloats(src, reinterpret_cast<float*>(row), spanCount * 4);
        compositorAcross(row - spanLo, across, dst, cols);
        return dst;
    };

    const double left = clip.minX(), right = clip.maxX(), top = clip.minY(), bottom = clip.maxY();
    // The columns the clip covers fully.
    int fullLo = 0, fullHi = cols;
    while (fullLo < cols && coverX[static_cast<std::size_t>(fullLo)] < 1)
        ++fullLo;
    while (fullHi > fullLo && coverX[static_cast<std::size_t>(fullHi - 1)] < 1)
        --fullHi;
    for (int y = y0; y < y1; ++y) {
        const auto ri = static_cast<std::size_t>(y - y0);
        const int n = ty.count[ri];
        if (n == 0) continue;
        const float* w = ty.weight.data() + ty.offset[ri];
        CompositorPixel* __restrict acc = outRow.data();
        compositorScaledRow(reinterpret_cast<float*>(acc),
                            reinterpret_cast<const float*>(acrossRow(ty.start[ri])), w[0], cols * 4);
        for (int t = 1; t < n; ++t)
            compositorAddScaledRow(reinterpret_cast<float*>(acc),
                                   reinterpret_cast<const float*>(acrossRow(ty.start[ri] + t)), w[t],
                                   cols * 4);
        const bool cornerRow = radius > 0 && (y < top + radius || y + 1 > bottom - radius);
        std::uint8_t* rowOut = out + (static_cast<std::size_t>(y) * width + x0) * 4;
        // The run of fully covered pixels of an opaque photo is stored as it is.
        int runEnd = 0, runStart = 0;
        if (!cornerRow && !outlineRows && coverY[ri] >= 1) {
            runStart = fullLo;
            runEnd = fullHi;
            if (runEnd > runStart &&
                compositorRunIsOpaque(reinterpret_cast<const float*>(acc + runStart), runEnd - runStart))
                compositorFloatsToBytes(reinterpret_cast<const float*>(acc + runStart),
                                        rowOut + static_cast<std::size_t>(runStart) * 4,
                                        (runEnd - runStart) * 4);
            else
                runEnd = runStart = 0;
        }
        std::uint8_t* d = rowOut;
        for (int i = 0; i < cols; ++i, d += 4) {
            if (i == runStart && runEnd > runStart) {
                i = runEnd - 1;
                d = rowOut + static_cast<std::size_t>(runEnd - 1) * 4;
                continue;
            }
            float cover = coverX[static_cast<std::size_t>(i)] * coverY[ri];
            if (cornerRow) {
                const int x = x0 + i;
                const double cx =
                    x < left + radius ? left + radius : (x + 1 > right - radius ? right - radius : -1);
                if (cx >= 0) {
                    const double cy = y < top + radius ? top + radius : bottom - radius;
                    cover *= compositorCornerCoverage(x, y, cx, cy, radius);
                }
            }
            if (outlineRows)
                cover *= outlineRows[static_cast<std::size_t>(y - y0) * outlineStride +
                                     static_cast<std::size_t>(i) * 4 + 3] /
                         255.0f;
            if (cover <= 0) continue;
            if (cover >= 1 && acc[i][3] >= 254.5f) {
                // Covered by an opaque photo: the filter keeps every channel in 0 … 255.
                const CompositorInts v = __builtin_convertvector(acc[i] + 0.5f, CompositorInts);
                d[0] = static_cast<std::uint8_t>(std::min(v[0], 255));
                d[1] = static_cast<std::uint8_t>(std::min(v[1], 255));
                d[2] = static_cast<std::uint8_t>(std::min(v[2], 255));
                d[3] = 255;
                continue;
            }
            const CompositorPixel p = acc[i] * cover;
            const float keep = 1.0f - std::clamp(p[3], 0.0f, 255.0f) / 255.0f;
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<std::uint8_t>(std::clamp(p[c] + d[c] * keep + 0.5f, 0.0f, 255.0f));
        }
    }
}

} // namespace

gfx::ImagePtr CollageCompositor::render(int width, int height, const gfx::Color& background,
                                        const std::vector<Cell>& cells) {
    if (width <= 0 || height <= 0) return nullptr;
    auto pixels = gfx::Image::allocatePixels(width, height);
    if (!pixels) return nullptr;
    std::uint8_t* out = pixels.get();
    const double a = std::clamp(background.alpha, 0.0, 1.0);
    const std::uint8_t fill[4] = {
        static_cast<std::uint8_t>(std::lround(std::clamp(background.blue, 0.0, 1.0) * a * 255)),
        static_cast<std::uint8_t>(std::lround(std::clamp(background.green, 0.0, 1.0) * a * 255)),
        static_cast<std::uint8_t>(std::lround(std::clamp(background.red, 0.0, 1.0) * a * 255)),
        static_cast<std::uint8_t>(std::lround(a * 255))};
    for (int x = 0; x < width; ++x)
        std::memcpy(out + static_cast<std::size_t>(x) * 4, fill, 4);
    for (int y = 1; y < height; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * width * 4, out, static_cast<std::size_t>(width) * 4);
    for (const Cell& cell : cells)
        compositorCell(out, width, height, cell);
    return gfx::Image::adopt(width, height, std::move(pixels), 1.0);
}

} // namespace tintora
