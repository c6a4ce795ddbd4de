// Shadows blurred on a coarser grid must look like the exact ones (within a few levels of
// alpha), fall back to the exact shadow for small blurs, and leave nothing behind for the
// next shadow drawn on the same thread.

#include "platform/graphics/CoarseShadow.h"
#include "platform/graphics/DrawingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace platform::graphics;

namespace {

struct CoarseCase {
    const char* name;
    double scale;
    Point offset;
    double blur;
    std::function<void(DrawingContext&)> setup;
    std::function<void(DrawingContext&)> shape;
    // The largest difference from the exact shadow, in levels of a channel: the shadows here
    // are 0.7 black, so 10 levels is 4 % of the darkest a shadow gets.
    int tolerance;
};

ImagePtr coarseCaseImage(const CoarseCase& c, ShadowQuality quality) {
    auto ctx = DrawingContext::createImageContext({80, 60}, false, c.scale);
    ctx->setStrokeColor(Color(1, 1, 1, 0.6));
    ctx->setFillColor(Color(0.2, 0.6, 1, 1));
    ctx->setLineWidth(2);
    c.setup(*ctx);
    ctx->setShadow(Color(0, 0, 0, 0.7), c.offset, c.blur);
    ctx->setShadowQuality(quality);
    c.shape(*ctx);
    return ctx->makeImage();
}

void coarseCurve(DrawingContext& ctx) {
    BezierPath p;
    p.moveTo({4, 56});
    p.curveTo({30, 60}, {40, 2}, {76, 4});
    ctx.strokePath(p);
}

// The largest difference of any channel, and whether both images have shadow in the same
// places (alpha above a few levels in one means alpha in the other).
struct CoarseDiff {
    int largest = 0;
    int shadowPixels = 0;
};

CoarseDiff coarseCompare(const ImagePtr& a, const ImagePtr& b) {
    CoarseDiff d;
    for (int y = 0; y < a->pixelHeight(); ++y)
        for (int x = 0; x < a->pixelWidth(); ++x) {
            for (int k = 0; k < 4; ++k)
                d.largest =
                    std::max(d.largest, std::abs(int(a->pixelAt(x, y)[k]) - int(b->pixelAt(x, y)[k])));
            d.shadowPixels += a->pixelAt(x, y)[3] != 0;
        }
    return d;
}

} // namespace

TEST(CoarseShadow, LooksLikeTheExactShadow) {
    auto none = [](DrawingContext&) {};
    const CoarseCase cases[] = {
        {"curve at scale 3 (a third of the grid)", 3, {0, 0}, 3, none, coarseCurve, 10},
        {"curve at scale 2, fractional offset", 2, {1.5, -2.25}, 4, none, coarseCurve, 10},
        {"filled ellipse past the corner, wide blur (a quarter)",
         1,
         {3, 3},
         12,
         none,
         [](DrawingContext& ctx) { ctx.fillEllipse(Rect(50, 35, 40, 35)); },
         10},
        {"rotated dashed square under a clip",
         3,
         {2, 0},
         3,
         [](DrawingContext& ctx) {
             ctx.clipToRect(Rect(10, 5, 50, 45));
             ctx.translate(40, 30);
             ctx.rotate(0.4);
             ctx.setLineDash({4, 3});
         },
         [](DrawingContext& ctx) { ctx.strokeRect(Rect(-20, -15, 40, 30)); },
         10},
        {"blur too small for a coarser grid: the exact shadow", 1, {1, 1}, 4, none, coarseCurve, 0},
    };
    for (const CoarseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto exact = coarseCaseImage(c, ShadowQuality::Exact);
        const auto coarse = coarseCaseImage(c, ShadowQuality::Coarse);
        ASSERT_TRUE(exact && coarse);
        const CoarseDiff d = coarseCompare(exact, coarse);
        EXPECT_LE(d.largest, c.tolerance);
        EXPECT_GT(d.shadowPixels, 0);
    }
}

// The scratch plane is kept between shadows: a small shadow after a large one must not show
// any of the large one.
TEST(CoarseShadow, TheNextShadowStartsFromAClearPlane) {
    const CoarseCase small{"small",
                           3,
                           {0, 0},
                           3,
                           [](DrawingContext&) {},
                           [](DrawingContext& ctx) { ctx.fillRect(Rect(30, 20, 10, 10)); },
                           0};
    const CoarseCase large{"large", 3, {0, 0}, 3, [](DrawingContext&) {}, coarseCurve, 0};
    const auto first = coarseCaseImage(small, ShadowQuality::Coarse);
    coarseCaseImage(large, ShadowQuality::Coarse);
    const auto again = coarseCaseImage(small, ShadowQuality::Coarse);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(coarseCompare(first, again).largest, 0);
}

// Scaling up by definition: each pixel's centre mapped onto the coarse grid, the four coarse
// pixels around it mixed bilinearly (edges repeated), rounded.
TEST(CoarseShadow, UpsamplingIsBilinearAroundEachPixelCentreAndItsSpansCoverTheResult) {
    for (int f : {2, 3, 4}) {
        SCOPED_TRACE(f);
        const int lw = 9, lh = 7, lowStride = 12, w = lw * f - 1, h = lh * f, stride = w + 5;
        std::vector<unsigned char> low(std::size_t(lowStride) * lh, 0);
        std::vector<AlphaSpan> lowSpans(static_cast<std::size_t>(lh));
        // A blob inside, one touching the left edge and one the right edge.
        const AlphaSpan marks[] = {{}, {0, 2}, {3, 6}, {2, 5}, {}, {7, 9}, {}};
        for (int j = 0; j < lh; ++j) {
            lowSpans[std::size_t(j)] = marks[j];
            for (int i = marks[j].begin; i < marks[j].end; ++i)
                low[std::size_t(j) * lowStride + i] = static_cast<unsigned char>(40 + 29 * ((i + 2 * j) % 8));
        }
        std::vector<unsigned char> out(std::size_t(stride) * h, 0);
        std::vector<AlphaSpan> spans;
        upsampleAlphaPlaneSpans(low.data(), lw, lh, lowStride, lowSpans, f, out.data(), w, h, stride, spans);
        ASSERT_EQ(int(spans.size()), h);
        auto at = [&](int i, int j) {
            return double(low[std::size_t(std::clamp(j, 0, lh - 1)) * lowStride + std::clamp(i, 0, lw - 1)]);
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double u = (x + 0.5) / f - 0.5, v = (y + 0.5) / f - 0.5;
                const int i = int(std::floor(u)), j = int(std::floor(v));
                const double fx = u - i, fy = v - j;
                const double want = (1 - fy) * ((1 - fx) * at(i, j) + fx * at(i + 1, j)) +
                                    fy * ((1 - fx) * at(i, j + 1) + fx * at(i + 1, j + 1));
                const int got = out[std::size_t(y) * stride + x];
                ASSERT_NEAR(got, want, 0.5 + 1e-9) << "at " << x << "," << y;
                if (got) {
                    ASSERT_TRUE(x >= spans[std::size_t(y)].begin && x < spans[std::size_t(y)].end)
                        << "span misses " << x << "," << y;
                }
            }
        // Nothing is written past a row's end (into the stride's padding).
        for (int y = 0; y < h; ++y)
            for (int x = w; x < stride; ++x)
                ASSERT_EQ(out[std::size_t(y) * stride + x], 0);
    }
}
