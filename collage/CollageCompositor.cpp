#include "collage/CollageCompositor.h"

#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tintora {

namespace gfx = platform::graphics;

namespace {

// Four premultiplied channels (B, G, R, A) in one vector register.
typedef float CompositorPixel __attribute__((vector_size(16)));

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
        const int lo =
            std::clamp(static_cast<int>(std::floor((g0 + 0.5) * shrink - drawWidth / 2)), 0, sourceSize - 1);
        const int hi =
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
        taps.start[i] = lo;
        taps.count[i] = hi - lo + 1;
        for (double w : acc)
            taps.weight.push_back(static_cast<float>(w));
        taps.lowest = std::min(taps.lowest, lo);
        taps.highest = std::max(taps.highest, hi);
    }
    return taps;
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

    // The photo's rows the cell reads, each once: converted to floats and resampled across
    // into a small ring the row taps then combine.
    int ringSize = 1;
    for (int i = 0; i < y1 - y0; ++i)
        ringSize = std::max(ringSize, ty.count[static_cast<std::size_t>(i)] + 1);
    const int spanLo = tx.lowest, spanCount = tx.highest - tx.lowest + 1;
    std::vector<CompositorPixel> sourceRow(static_cast<std::size_t>(spanCount));
    std::vector<CompositorPixel> ring(static_cast<std::size_t>(ringSize) * cols);
    std::vector<int> ringRow(static_cast<std::size_t>(ringSize), -1);
    std::vector<CompositorPixel> outRow(static_cast<std::size_t>(cols));

    auto across = [&](int sy) -> const CompositorPixel* {
        const auto slot = static_cast<std::size_t>(sy % ringSize);
        CompositorPixel* dst = ring.data() + slot * cols;
        if (ringRow[slot] == sy) return dst;
        ringRow[slot] = sy;
        const std::uint8_t* src = photo->data() + static_cast<std::size_t>(sy) * photo->stride() +
                                  static_cast<std::size_t>(spanLo) * 4;
        for (int i = 0; i < spanCount; ++i, src += 4)
            sourceRow[static_cast<std::size_t>(i)] =
                CompositorPixel{float(src[0]), float(src[1]), float(src[2]), float(src[3])};
        const CompositorPixel* base = sourceRow.data() - spanLo;
        for (int i = 0; i < cols; ++i) {
            const float* w = tx.weight.data() + tx.offset[static_cast<std::size_t>(i)];
            const CompositorPixel* s = base + tx.start[static_cast<std::size_t>(i)];
            CompositorPixel a = {0, 0, 0, 0};
            for (int t = 0, n = tx.count[static_cast<std::size_t>(i)]; t < n; ++t)
                a += s[t] * w[t];
            dst[i] = a;
        }
        return dst;
    };

    const double left = clip.minX(), right = clip.maxX(), top = clip.minY(), bottom = clip.maxY();
    for (int y = y0; y < y1; ++y) {
        const auto ri = static_cast<std::size_t>(y - y0);
        const int n = ty.count[ri];
        if (n == 0) continue;
        const float* w = ty.weight.data() + ty.offset[ri];
        std::fill(outRow.begin(), outRow.end(), CompositorPixel{0, 0, 0, 0});
        for (int t = 0; t < n; ++t) {
            const CompositorPixel* r = across(ty.start[ri] + t);
            const float wt = w[t];
            for (int i = 0; i < cols; ++i)
                outRow[static_cast<std::size_t>(i)] += r[i] * wt;
        }
        const bool cornerRow = radius > 0 && (y < top + radius || y + 1 > bottom - radius);
        std::uint8_t* d = out + (static_cast<std::size_t>(y) * width + x0) * 4;
        for (int i = 0; i < cols; ++i, d += 4) {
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
            if (cover <= 0) continue;
            const CompositorPixel p = outRow[static_cast<std::size_t>(i)] * cover;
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
