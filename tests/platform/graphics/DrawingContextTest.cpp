/*
 * Paints on small image-backed contexts and compares single pixels of the result with values
 * worked out by hand. The usual order is to set state, draw, call makeImage and then probe the
 * returned image; a few checks read the context's transform instead. Each test creates its own
 * contexts, so no drawing state carries over from one test to another. Expected pixels are written
 * blue, green, red, alpha, with the colour channels already multiplied by alpha.
 */
#include "platform/graphics/DrawingContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;

namespace {

// Channels are in memory order, blue first, so opaque red is {0, 0, 255, 255}. This is the reverse
// of the red-first Color arguments.
struct Px {
    int b, g, r, a;
};

// Coordinates are image pixels, not points, and must lie inside the image because nothing here
// checks them.
Px probe(const ImagePtr& img, int x, int y) {
    const std::uint8_t* p = img->pixelAt(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// The tolerance applies to each channel separately. The default of 1 absorbs rounding, such as
// 127.5 becoming 127 or 128; tests pass 0 where coverage and colour should be exact.
void expectPx(const ImagePtr& img, int x, int y, Px want, int tol = 1) {
    Px got = probe(img, x, y);
    EXPECT_NEAR(got.r, want.r, tol) << "red at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tol) << "green at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tol) << "blue at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tol) << "alpha at " << x << "," << y;
}

// A 3×2 image with six distinct opaque colours, stored row by row.
ImagePtr pattern3x2() {
    // Listed red, green, blue for readability; the loop below swaps them into the stored byte
    // order.
    const std::uint8_t colours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                        {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    std::vector<std::uint8_t> px;
    for (auto& c : colours)
        px.insert(px.end(), {c[2], c[1], c[0], 255});
    return Image::create(3, 2, px);
}

} // namespace

TEST(DrawingContext, ImageContextSizeScaleAndOpaqueClear) {
    // A zero width must give a null context, not an empty one.
    EXPECT_EQ(DrawingContext::createImageContext({0, 10}), nullptr);
    // Pixel size is points times scale: 10.5 × 2 = 21 and 4 × 2 = 8. A whole number of pixels lets
    // the image report exactly 10.5 points again.
    auto ctx = DrawingContext::createImageContext({10.5, 4}, true, 2.0);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->pixelWidth(), 21);
    EXPECT_EQ(ctx->pixelHeight(), 8);
    auto img = ctx->makeImage();
    EXPECT_EQ(img->scale(), 2.0);
    EXPECT_DOUBLE_EQ(img->size().width, 10.5);
    // Nothing has been drawn, so the opaque flag alone accounts for the alpha of 255.
    expectPx(img, 0, 0, {0, 0, 0, 255}, 0);
}

TEST(DrawingContext, RoundedRectFillLeavesCornersEmpty) {
    auto ctx = DrawingContext::createImageContext({40, 40});
    ctx->setFillColor(Color(1, 0, 0));
    ctx->fillPath(BezierPath::roundedRect(Rect(0, 0, 40, 40), 12));
    auto img = ctx->makeImage();
    // Even the inner corner of this pixel, (1,1), is about 15.6 from the arc centre (12,12),
    // beyond the radius of 12. Its coverage is therefore exactly zero.
    expectPx(img, 0, 0, {0, 0, 0, 0}, 0); // the rounded-away corner
    expectPx(img, 39, 39, {0, 0, 0, 0}, 0);
    expectPx(img, 20, 20, {0, 0, 255, 255}, 0);
    expectPx(img, 20, 0, {0, 0, 255, 255}, 0); // straight edge is covered
    // The pixel centre (4.5,4.5) is about 10.6 from (12,12), so it is within the radius.
    expectPx(img, 4, 4, {0, 0, 255, 255}, 1);  // inside the arc (radius 12 centre 12,12)
}

TEST(DrawingContext, PerCornerRoundingAndEvenOdd) {
    auto ctx = DrawingContext::createImageContext({20, 20});
    ctx->setFillColor(Color(0, 0, 1));
    ctx->fillPath(BezierPath::roundedRect(Rect(0, 0, 20, 20), 1u << 3, Size{8, 8})); // bottom right only
    auto img = ctx->makeImage();
    expectPx(img, 0, 0, {255, 0, 0, 255}, 0);
    // The one rounded corner has its centre at (12,12) and radius 8; point (19,19) is about 9.9
    // away, so the pixel is empty.
    expectPx(img, 19, 19, {0, 0, 0, 0}, 0);

    auto ctx2 = DrawingContext::createImageContext({20, 20});
    BezierPath ring = BezierPath::rect(Rect(0, 0, 20, 20));
    ring.append(BezierPath::rect(Rect(5, 5, 10, 10)));
    // The centre lies inside both rectangles, an even count, so it stays a hole whichever way the
    // two outlines run.
    ring.usesEvenOddFillRule = true;
    ctx2->setFillColor(Color(1, 1, 1));
    ctx2->fillPath(ring);
    auto img2 = ctx2->makeImage();
    expectPx(img2, 10, 10, {0, 0, 0, 0}, 0);
    expectPx(img2, 2, 2, {255, 255, 255, 255}, 0);
}

TEST(DrawingContext, LinearGradientAndClip) {
    auto ctx = DrawingContext::createImageContext({100, 10});
    ctx->clipToRect(Rect(0, 0, 50, 10));
    // The clip cuts the gradient without rescaling it. Pixel 25 has its centre at 25.5, giving
    // 25.5 / 100 × 255 ≈ 65.
    ctx->drawLinearGradient({{0, Color(0, 0, 0)}, {1, Color(1, 1, 1)}}, {0, 0}, {100, 0});
    auto img = ctx->makeImage();
    expectPx(img, 0, 5, {1, 1, 1, 255}, 2);
    expectPx(img, 25, 5, {65, 65, 65, 255}, 3);
    expectPx(img, 75, 5, {0, 0, 0, 0}, 0); // clipped away
}

TEST(DrawingContext, GradientNotExtendedStopsAtEnds) {
    auto ctx = DrawingContext::createImageContext({100, 4});
    // The last two arguments control extension before the start and after the end. Here x = 10
    // stays empty while x = 90 takes the final blue.
    ctx->drawLinearGradient({{0, Color(1, 0, 0)}, {1, Color(0, 0, 1)}}, {25, 0}, {75, 0}, false, true);
    auto img = ctx->makeImage();
    expectPx(img, 10, 1, {0, 0, 0, 0}, 0);
    expectPx(img, 90, 1, {255, 0, 0, 255}, 1);
}

TEST(DrawingContext, RadialGradientCentreAndOutside) {
    auto ctx = DrawingContext::createImageContext({20, 20});
    ctx->drawRadialGradient({{0, Color(1, 1, 1)}, {1, Color(0, 0, 0)}}, {10, 10}, 0, {10, 10}, 8);
    auto img = ctx->makeImage();
    // The pixel centre is about 0.7 from the gradient centre, so the value is near 255 × (1 − 0.7
    // / 8) ≈ 232, within the wide tolerance.
    expectPx(img, 10, 10, {240, 240, 240, 255}, 20);
    expectPx(img, 0, 0, {0, 0, 0, 0}, 0);
}

TEST(DrawingContext, BlendModes) {
    // Normal, for example, mixes half blue into the destination: blue 127.5 + 25 ≈ 153, green 50,
    // red 100. Copy replaces the destination, alpha included, so half-transparent green is stored
    // as 128 in both green and alpha.
    struct Case {
        BlendMode mode;
        Color src;
        Px want;
    };
    // Destination: opaque (R 200, G 100, B 50); source drawn over the left half only.
    const Case cases[] = {
        {BlendMode::Normal, Color(0, 0, 1, 0.5), {153, 50, 100, 255}},
        {BlendMode::Multiply, Color(0.5, 1, 0), {0, 100, 100, 255}},
        {BlendMode::Copy, Color(0, 1, 0, 0.5), {0, 128, 0, 128}},
        {BlendMode::Clear, Color(1, 1, 1), {0, 0, 0, 0}},
        {BlendMode::DestinationOut, Color(0, 0, 0, 1), {0, 0, 0, 0}},
        {BlendMode::DestinationIn, Color(0, 0, 0, 1), {50, 100, 200, 255}},
        {BlendMode::SourceIn, Color(0, 1, 0), {0, 255, 0, 255}},
        {BlendMode::Screen, Color(1, 1, 1), {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        auto ctx = DrawingContext::createImageContext({4, 2});
        ctx->setFillColor(Color::fromBytes(200, 100, 50));
        ctx->fillRect(Rect(0, 0, 4, 2));
        // Set after the base fill, so the destination is laid down in the default mode for every
        // case.
        ctx->setBlendMode(c.mode);
        ctx->setFillColor(c.src);
        ctx->fillRect(Rect(0, 0, 2, 2));
        auto img = ctx->makeImage();
        // Adds the mode's number to any failure below, since the pixel messages alone don't tell
        // the cases apart.
        SCOPED_TRACE(static_cast<int>(c.mode));
        expectPx(img, 0, 0, c.want, 1);
        expectPx(img, 3, 1, {50, 100, 200, 255}, 0); // outside the shape: untouched for every mode
    }
}

TEST(DrawingContext, GlobalAlphaAndSaveRestore) {
    auto ctx = DrawingContext::createImageContext({2, 2});
    ctx->saveState();
    ctx->setAlpha(0.5);
    ctx->setFillColor(Color(1, 1, 1));
    ctx->translate(1, 0);
    ctx->fillRect(Rect(0, 0, 1, 2));
    ctx->restoreState();
    EXPECT_TRUE(ctx->currentTransform().isIdentity());
    ctx->fillRect(Rect(0, 0, 1, 2)); // default fill is opaque black, alpha back to 1
    auto img = ctx->makeImage();
    // White at half alpha is stored as 128 in all four channels. It lands in column 1 because of
    // the translation.
    expectPx(img, 1, 0, {128, 128, 128, 128}, 1);
    expectPx(img, 0, 0, {0, 0, 0, 255}, 0);
}

TEST(DrawingContext, CurrentTransformIsInPoints) {
    auto ctx = DrawingContext::createImageContext({10, 10}, false, 3.0);
    EXPECT_TRUE(ctx->currentTransform().isIdentity());
    ctx->translate(2, 3);
    ctx->scaleBy(2, 2);
    // With a scale of 3 the device matrix would hold 6 for both a and tx. The expected 2 shows
    // that the scale is divided out, and that the later scaleBy does not multiply the earlier
    // translation.
    AffineTransform t = ctx->currentTransform();
    EXPECT_NEAR(t.a, 2, 1e-12);
    EXPECT_NEAR(t.tx, 2, 1e-12);
    EXPECT_NEAR(t.ty, 3, 1e-12);
}

TEST(DrawingContext, DrawImageAppliesOrientationAndScales) {
    auto src = pattern3x2()->withOrientation(Orientation::Right); // displayed 2 wide, 3 tall
    auto ctx = DrawingContext::createImageContext({4, 6});
    // Each displayed pixel becomes a 2×2 block, and without interpolation the blocks keep exact
    // colours up to their edges.
    ctx->setInterpolationQuality(InterpolationQuality::None);
    ctx->drawImage(src, Rect(0, 0, 4, 6));
    auto img = ctx->makeImage();
    // Rotated clockwise: the stored bottom row (yellow, cyan, magenta) becomes the left column.
    expectPx(img, 0, 0, {0, 255, 255, 255}, 0); // yellow
    expectPx(img, 3, 0, {0, 0, 255, 255}, 0);   // red
    expectPx(img, 0, 5, {255, 0, 255, 255}, 0); // magenta
    expectPx(img, 3, 5, {255, 0, 0, 255}, 0);   // blue
}

TEST(DrawingContext, ClipToMaskUsesAlpha) {
    // Mask: left column opaque, right column transparent.
    auto mask = Image::create(2, 1, {0, 0, 0, 255, 0, 0, 0, 0});
    auto ctx = DrawingContext::createImageContext({10, 10});
    ctx->setFillColor(Color(0, 1, 0));
    ctx->fillRect(Rect(0, 0, 10, 10));
    ctx->saveState();
    // The two mask pixels stretch to 5 columns each. The probes at columns 1 and 9 stay well away
    // from the boundary at x = 5.
    ctx->clipToMask(Rect(0, 0, 10, 10), mask);
    ctx->setInterpolationQuality(InterpolationQuality::None);
    ctx->setFillColor(Color(1, 0, 0));
    ctx->setBlendMode(BlendMode::Multiply);
    ctx->fillRect(Rect(0, 0, 10, 10));
    ctx->restoreState();
    auto img = ctx->makeImage();
    expectPx(img, 1, 5, {0, 0, 0, 255}, 1);   // red × green = black under the mask
    expectPx(img, 9, 5, {0, 255, 0, 255}, 1); // untouched where the mask is clear
    ctx->setFillColor(Color(0, 0, 1));
    ctx->fillRect(Rect(8, 0, 2, 10)); // mask gone after restore
    // Pure blue also shows that the blend mode was restored, since Multiply over green would give
    // black.
    expectPx(ctx->makeImage(), 9, 5, {255, 0, 0, 255}, 0);
}

TEST(DrawingContext, StrokeUsesContextOrPathStyle) {
    auto ctx = DrawingContext::createImageContext({20, 20});
    ctx->setStrokeColor(Color(1, 1, 1));
    // Centred on y = 10, the stroke covers y from 7 to 13, so row 12 is full and row 14 is empty.
    ctx->setLineWidth(6);
    BezierPath line;
    line.moveTo({0, 10});
    line.lineTo({20, 10});
    ctx->strokePath(line);
    auto img = ctx->makeImage();
    expectPx(img, 10, 12, {255, 255, 255, 255}, 0); // 6 wide from the context
    expectPx(img, 10, 14, {0, 0, 0, 0}, 0);
}

TEST(DrawingContext, WrapLeavesCallerStateAlone) {
    auto owner = DrawingContext::createImageContext({8, 8});
    cairo_t* cr = owner->cairo();
    {
        auto wrapped = DrawingContext::wrap(cr, {8, 8}, 1.0);
        wrapped->translate(4, 4);
        // Has no matching restoreState, so the owner's identity transform below depends on this
        // level and the translation both being undone when the wrapper goes out of scope.
        wrapped->saveState();
        wrapped->setFillColor(Color(1, 0, 0));
        wrapped->fillRect(Rect(0, 0, 4, 4));
        EXPECT_EQ(wrapped->pixelData(), nullptr);
    }
    EXPECT_TRUE(owner->currentTransform().isIdentity());
    expectPx(owner->makeImage(), 6, 6, {0, 0, 255, 255}, 0);
}

TEST(DrawingContext, ShadowLiesBesideAStrokeAndStopsWithinItsBlur) {
    auto ctx = DrawingContext::createImageContext({40, 40}, false, 1);
    ASSERT_TRUE(ctx);
    ctx->setShadow(Color(0, 0, 0, 1), {0, 0}, 3);
    ctx->setStrokeColor(Color(1, 1, 1, 1));
    ctx->setLineWidth(1);
    BezierPath line;
    line.moveTo({20.5, 0});
    // At x = 20.5 a stroke 1 wide fills column 20 exactly, so any alpha in column 22 comes from
    // the shadow.
    line.lineTo({20.5, 40});
    ctx->strokePath(line);
    ctx->clearShadow();
    BezierPath other;
    other.moveTo({5.5, 0});
    other.lineTo({5.5, 40});
    ctx->strokePath(other);
    auto img = ctx->makeImage();
    EXPECT_GT(probe(img, 22, 20).a, 0);   // 2 pt beside the line: shadow
    EXPECT_EQ(probe(img, 30, 20).a, 0);   // 10 pt away: none
    EXPECT_EQ(probe(img, 8, 20).a, 0);    // cleared: the second line has no shadow
    // The shadow is black and adds no red, so a high red value can only come from the white
    // stroke.
    EXPECT_GT(probe(img, 20, 20).r, 200); // the line itself on top of its shadow
}
