// Shadows drawn through the shape's own bounds and the rows it covers must equal the shadow of
// a group over the whole clip, blurred everywhere by the plain three-pass box blur.

#include "platform/graphics/AlphaBlur.h"
#include "platform/graphics/DrawingContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace platform::graphics;

namespace {

// The blur by its definition: three times a horizontal then a vertical box of radius r over
// the whole plane, windows clamped at the plane's edges, each sum truncated (or rounded).
// Pixels are `step` bytes apart; each of their bytes is a plane of its own.
void definitionBlur(unsigned char* data, int w, int h, int stride, double sigma, int step = 1,
                    bool rounded = false) {
    // Below this threshold the plane stays untouched, as in the cases with sigma 0.2 here and blur
    // 0.1 further down.
    if (sigma <= 0.3) return;
    // Three boxes of width 2r + 1 have the variance ((2r + 1)² - 1) / 4; setting that equal to
    // sigma² gives r. For sigma 2.5 the root is 5.1, so r is 2 and the box is 5 wide. Very small
    // sigmas would round to 0 and are raised to 1.
    const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const int span = 2 * r + 1;
    std::vector<unsigned char> src(std::size_t(stride) * h);
    auto at = [&](int x, int y, int c) { return src[std::size_t(y) * stride + x * step + c]; };
    for (int pass = 0; pass < 3; ++pass) {
        for (int vertical = 0; vertical < 2; ++vertical) {
            // Each box reads a snapshot, so no sum picks up pixels already replaced in the same
            // step. The vertical box then works on the horizontal one's result.
            std::memcpy(src.data(), data, src.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < step; ++c) {
                        int sum = 0;
                        // Clamping repeats the edge pixel instead of reading zeros beyond it: at x
                        // = 0 with r = 2, column 0 counts three times.
                        for (int i = -r; i <= r; ++i)
                            sum += vertical ? at(x, std::clamp(y + i, 0, h - 1), c)
                                            : at(std::clamp(x + i, 0, w - 1), y, c);
                        // With a span of 5, a sum of 1274 gives 254 truncated; rounding adds 2
                        // first and gives 255.
                        data[std::size_t(y) * stride + x * step + c] =
                            static_cast<unsigned char>((sum + (rounded ? span / 2 : 0)) / span);
                    }
        }
    }
}

struct BlurCase {
    const char* name;
    int w, h;
    double sigma;
    std::vector<AlphaSpan> marks; // per listed row (from row 1): columns set to a pattern
};

} // namespace

TEST(AlphaBlur, SpanBlurEqualsTheWholePlaneBlurAndCoversTheResult) {
    // Sigma 9 gives radius 9 on a plane of 5 by 4, so each window reaches past both sides. Sigma
    // 110 gives a box 221 wide on a plane 260 high. The empty entries leave a blank row between
    // marked ones.
    const BlurCase cases[] = {
        {"blob inside", 40, 30, 2.5, {{10, 14}, {9, 20}, {12, 13}}},
        {"touching the left and top edges", 25, 20, 4, {{0, 3}, {0, 6}}},
        {"touching the right edge", 25, 12, 1.2, {{20, 25}, {}, {24, 25}}},
        {"plane smaller than the radius", 5, 4, 9, {{1, 3}, {0, 5}}},
        {"wide radius (division path)", 30, 260, 110, {{3, 27}, {}, {5, 6}}},
        {"no blur", 10, 10, 0.2, {{2, 8}}},
    };
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three bytes of padding per row make code that confuses width with stride fail.
        const int stride = c.w + 3;
        std::vector<unsigned char> plane(std::size_t(stride) * c.h, 0);
        // Rows without marks keep a default span. Together the spans tell the blur where the plane
        // may be non-zero; everything outside them is zero.
        std::vector<AlphaSpan> spans(std::size_t(c.h));
        for (std::size_t k = 0; k < c.marks.size(); ++k) {
            const int y = int(k) + 1;
            spans[std::size_t(y)] = c.marks[k];
            // The values run from 255 down to 107 and never reach 0, so each marked column really
            // contributes.
            for (int x = c.marks[k].begin; x < c.marks[k].end; ++x)
                plane[std::size_t(y) * stride + x] = static_cast<unsigned char>(255 - 37 * (x % 5));
        }
        std::vector<unsigned char> whole = plane, want = plane;
        definitionBlur(want.data(), c.w, c.h, stride, c.sigma);
        // The spans go in describing the marks and come out describing the blurred result, which
        // the loop below checks.
        blurAlphaPlaneSpans(plane.data(), c.w, c.h, stride, c.sigma, spans);
        blurAlphaPlane(whole.data(), c.w, c.h, stride, c.sigma);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const std::size_t i = std::size_t(y) * stride + x;
                // Converted to int so that a failure prints numbers, not characters.
                ASSERT_EQ(int(plane[i]), int(want[i])) << "spans, at " << x << "," << y;
                ASSERT_EQ(int(whole[i]), int(want[i])) << "whole plane, at " << x << "," << y;
                // Only this direction is required: a span may be wider than the result, but it
                // must not leave out a non-zero pixel.
                if (want[i]) {
                    ASSERT_TRUE(x >= spans[std::size_t(y)].begin && x < spans[std::size_t(y)].end)
                        << "span misses " << x << "," << y;
                }
            }
    }
}

TEST(AlphaBlur, InterleavedChannelsAndRoundingFollowTheDefinition) {
    struct Case {
        const char* name;
        int step;
        bool rounded;
        int w, h;
        double sigma;
    } cases[] = {
        {"four channels, rounded", 4, true, 23, 17, 2.2},
        {"four channels, truncated", 4, false, 9, 30, 3.5},
        {"one channel, rounded", 1, true, 31, 11, 1.6},
        {"four channels, wider radius than the plane", 4, true, 6, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int stride = c.w * c.step + 5;
        std::vector<unsigned char> plane(std::size_t(stride) * c.h);
        // The padding gets the pattern too, so a blur that reads it as pixels gives different
        // sums. The comparison below leaves it out.
        for (std::size_t i = 0; i < plane.size(); ++i)
            plane[i] = static_cast<unsigned char>((i * 97 + (i / 7) * 13) % 256);
        std::vector<unsigned char> want = plane;
        definitionBlur(want.data(), c.w, c.h, stride, c.sigma, c.step, c.rounded);
        blurPlane(plane.data(), c.w, c.h, stride, c.sigma, {c.step, c.rounded});
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w * c.step; ++x) {
                const std::size_t i = std::size_t(y) * stride + x;
                ASSERT_EQ(int(plane[i]), int(want[i])) << "byte " << x << " of row " << y;
            }
    }
}

namespace {

// Setup and shape are separate so that the reference can run setup once and shape twice, into the
// group and then on top, while the tested path puts setShadow between them.
struct ShadowCase {
    const char* name;
    double scale;
    Color shadow;
    Point offset;
    double blur;
    std::function<void(DrawingContext&)> setup; // transform, clip, alpha, line style
    std::function<void(DrawingContext&)> shape;
    bool visible = true; // false: the clip hides shape and shadow alike
};

// The shadow as a group over the whole clip: the shape's alpha, blurred everywhere, painted
// through at the offset, then the shape.
ImagePtr referenceShadow(const ShadowCase& c, Size size) {
    auto ctx = DrawingContext::createImageContext(size, false, c.scale);
    c.setup(*ctx);
    cairo_t* cr = ctx->cairo();
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    {
        // The new wrapper does not know the alpha and colours that setup chose, so they are
        // copied. The scope ends it before the group is popped.
        auto inner = DrawingContext::wrap(cr, size, c.scale);
        inner->setAlpha(ctx->alpha());
        inner->setStrokeColor(ctx->strokeColor());
        inner->setFillColor(ctx->fillColor());
        c.shape(*inner);
    }
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_surface_t* plane = nullptr;
    // The surface still belongs to the pattern, so destroying the pattern is enough to release it.
    EXPECT_EQ(cairo_pattern_get_surface(group, &plane), CAIRO_STATUS_SUCCESS);
    // Cairo needs a flush before its pixels are touched directly and mark_dirty afterwards, or it
    // may work with stale contents.
    cairo_surface_flush(plane);
    // An alpha-only surface has one byte per pixel, the default step. Sigma is half the blur in
    // device pixels: blur 3 at scale 3 gives 4.5.
    definitionBlur(cairo_image_surface_get_data(plane), cairo_image_surface_get_width(plane),
                   cairo_image_surface_get_height(plane), cairo_image_surface_get_stride(plane),
                   c.blur / 2 * c.scale);
    cairo_surface_mark_dirty(plane);
    cairo_save(cr);
    // The offset passes through the current matrix, so in the rotated case it follows the rotated
    // axes. The save and restore around it keep the shape itself from moving.
    cairo_translate(cr, c.offset.x, c.offset.y);
    // The global alpha, already set on the inner context, also scales the shadow colour: 0.6 at
    // alpha 0.5 becomes 0.3.
    cairo_set_source_rgba(cr, c.shadow.red, c.shadow.green, c.shadow.blue, c.shadow.alpha * ctx->alpha());
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_mask(cr, group);
    cairo_restore(cr);
    cairo_pattern_destroy(group);
    c.shape(*ctx);
    return ctx->makeImage();
}

// The path under test: same size, scale and setup as the reference, but the context makes the
// shadow itself. The shadow must be set before the shape is drawn.
ImagePtr drawnShadow(const ShadowCase& c, Size size) {
    auto ctx = DrawingContext::createImageContext(size, false, c.scale);
    c.setup(*ctx);
    ctx->setShadow(c.shadow, c.offset, c.blur);
    c.shape(*ctx);
    return ctx->makeImage();
}

void styleWhiteLine(DrawingContext& ctx, double width) {
    ctx.setStrokeColor(Color(1, 1, 1, 0.6));
    ctx.setFillColor(Color(0.2, 0.6, 1, 1));
    ctx.setLineWidth(width);
}

} // namespace

TEST(DrawingContext, ShadowEqualsTheWholeClipShadow) {
    const Size size{60, 50};
    auto none = [](DrawingContext& ctx) { styleWhiteLine(ctx, 1); };
    auto line = [](Point a, Point b) {
        // Captures the points by value, because the outer parameters are gone by the time the case
        // runs.
        return [a, b](DrawingContext& ctx) {
            BezierPath p;
            p.moveTo(a);
            p.lineTo(b);
            ctx.strokePath(p);
        };
    };
    // In the first case sigma 4.5 gives radius 4, so three passes reach 12 pixels, while the line
    // runs only 3 pixels from the left edge. The clamping there has to match as well.
    const ShadowCase cases[] = {
        {"vertical line at the left edge", 3, Color(0, 0, 0, 0.5), {0, 0}, 3, none, line({1, 2}, {1, 48})},
        {"diagonal across the view, fractional offset",
         2,
         Color(0, 0, 0, 0.7),
         {1.5, -2.25},
         4,
         none,
         line({0, 50}, {60, 0})},
        {"ellipse past the bottom right corner",
         1,
         Color(0.5, 0, 0, 1),
         {3, 3},
         6,
         none,
         [](DrawingContext& ctx) { ctx.fillEllipse(Rect(40, 32, 30, 25)); }},
        {"zigzag with miter joins, clipped",
         3,
         Color(0, 0, 0, 0.5),
         {-2, 1},
         5,
         [](DrawingContext& ctx) {
             styleWhiteLine(ctx, 2);
             // The zigzag's first and last points lie outside this clip, so the line is cut on
             // both sides.
             ctx.clipToRect(Rect(10, 10, 30, 25));
         },
         [](DrawingContext& ctx) {
             BezierPath p;
             p.moveTo({5, 40});
             p.lineTo({15, 12});
             p.lineTo({25, 38});
             p.lineTo({35, 11});
             p.lineTo({45, 30});
             ctx.strokePath(p);
         }},
        {"sharp miter join, its tip far past the line",
         2,
         Color(0, 0, 0, 0.8),
         {0, 0},
         1,
         [](DrawingContext& ctx) { styleWhiteLine(ctx, 3); },
         [](DrawingContext& ctx) {
             BezierPath p;
             // The miter here is about six times the line width, so the tip rises some 9 units
             // above the corner at y = 30. Bounds widened by only half the width, 1.5, would cut
             // it off.
             p.moveTo({27, 48});
             p.lineTo({30, 30});
             p.lineTo({33, 48});
             ctx.strokePath(p);
         }},
        {"rotated square, dashed outline",
         2,
         Color(0, 0.2, 0, 0.8),
         {2, 0},
         2,
         [](DrawingContext& ctx) {
             styleWhiteLine(ctx, 3);
             ctx.translate(30, 25);
             ctx.rotate(0.4);
             ctx.setLineDash({4, 3});
             // Square caps add 1.5 at both ends of a dash, which together equals the gap of 3.
             ctx.setLineCap(LineCap::Square);
         },
         [](DrawingContext& ctx) { ctx.strokeRect(Rect(-12, -10, 24, 20)); }},
        {"global alpha, no blur, half-pixel offset",
         1,
         Color(0, 0, 1, 0.6),
         {0.5, 0.5},
         0.1,
         [](DrawingContext& ctx) {
             styleWhiteLine(ctx, 2);
             ctx.setAlpha(0.5);
         },
         line({5, 5}, {55, 8})},
        {"curve under an oval clip",
         3,
         Color(0, 0, 0, 0.5),
         {0, 1},
         3,
         [](DrawingContext& ctx) {
             styleWhiteLine(ctx, 2);
             // The clip's extents are a rectangle but the clip is not, so matching the extents
             // alone would leave pixels wrong near the corners.
             ctx.clipToPath(BezierPath::ovalInRect(Rect(5, 5, 50, 40)));
         },
         [](DrawingContext& ctx) {
             BezierPath p;
             p.moveTo({2, 48});
             p.curveTo({58, 2}, {20, 0}, {40, 60});
             ctx.strokePath(p);
         }},
        {"shape outside the clip, offset into it",
         2,
         Color(0, 0, 0, 1),
         {-12, 0},
         3,
         [](DrawingContext& ctx) {
             styleWhiteLine(ctx, 1);
             // Moved by -12, the rectangle would cover x from 13 to 23, partly inside the clip.
             // Nothing may appear all the same, because the group covers only the clip and the
             // shape itself lies outside it.
             ctx.clipToRect(Rect(0, 0, 20, 50));
         },
         [](DrawingContext& ctx) { ctx.fillRect(Rect(25, 10, 10, 30)); },
         false},
    };
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr want = referenceShadow(c, size), got = drawnShadow(c, size);
        ASSERT_TRUE(want && got);
        ASSERT_EQ(got->pixelWidth(), want->pixelWidth());
        int differing = 0, firstX = -1, firstY = -1;
        bool shadowSeen = false;
        for (int y = 0; y < want->pixelHeight(); ++y)
            for (int x = 0; x < want->pixelWidth(); ++x) {
                // The counter rises only on a mismatch, and its old value is 0 just once, so the
                // position kept is the first difference.
                if (std::memcmp(got->pixelAt(x, y), want->pixelAt(x, y), 4) != 0 && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
                // Looks at the reference's alpha, so two equally empty images cannot pass for a
                // case that should show something.
                shadowSeen = shadowSeen || want->pixelAt(x, y)[3] != 0;
            }
        EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
        EXPECT_EQ(shadowSeen, c.visible);
    }
}
